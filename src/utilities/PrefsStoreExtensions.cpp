/*
 * Stores booleans as integers, passing the caller's default through the same 1 or 0 mapping before
 * testing for non-zero.
 */
#include "src/utilities/PrefsStoreExtensions.h"

#include "engine/prefs/PrefsStore.h"

namespace Utilities {

void PrefsStoreExtensions::SetBool(std::string_view key, bool value) {
    Engine::PrefsStore::SetInt(key, value ? 1 : 0);
}

bool PrefsStoreExtensions::GetBool(std::string_view key, bool value) {
    return Engine::PrefsStore::GetInt(key, value ? 1 : 0) != 0;
}

}  // namespace Utilities
