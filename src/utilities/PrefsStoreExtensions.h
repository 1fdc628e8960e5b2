#pragma once
// Boolean values in the settings store, kept as the 32-bit integers 1 and 0.

#include <string_view>

namespace Utilities {

class PrefsStoreExtensions {
  public:
    PrefsStoreExtensions() = delete;

    // Writes 1 (true) or 0 (false) under `key`; no explicit save (the platform flushes).
    static void SetBool(std::string_view key, bool value);
    // True when the integer under `key` is not 0; `value` when the key holds no integer.
    [[nodiscard]] static bool GetBool(std::string_view key, bool value);
};

}  // namespace Utilities
