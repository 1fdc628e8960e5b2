// The configuration-asset singleton: looked up among loaded assets, again after a miss.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Player.h"
#include "engine/headless/HeadlessRuntime.h"
#include "engine/resources/Resources.h"
#include "src/utilities/SingletonAsset.h"

using Utilities::SingletonAsset;

namespace {

// Each test uses its own type: the cached asset is process-wide.
class TuningData : public SingletonAsset<TuningData> {
  public:
    // The value only serves to tell one loaded asset from another.
    explicit TuningData(int v) : value(v) {}
    int value;
};
class LevelData : public SingletonAsset<LevelData> {
  public:
    explicit LevelData(int v) : value(v) {}
    int value;
};
// Stands for an unrelated asset among the loaded ones.
class OtherData : public SingletonAsset<OtherData> {};

struct SingletonAssetFixture : ::testing::Test {
    Engine::HeadlessRuntime rt{Engine::HeadlessOptions{.seed = 1}};
    // The loaded assets are static state too, so they are removed before the next test looks
    // anything up.
    void TearDown() override { Engine::Resources::Clear(); }
};

// Registers a new asset and also returns it, so a test can keep its own hold on it.
template <class T>
std::shared_ptr<T> Load(int value) {
    auto asset = std::make_shared<T>(value);
    Engine::Resources::AddAsset(asset);
    return asset;
}

}  // namespace

TEST_F(SingletonAssetFixture, MissIsNotRememberedAndTheFirstLoadedAssetIsTaken) {
    // An asset of another type is present, so the misses below show that the look-up goes by type.
    Engine::Resources::AddAsset(std::make_shared<OtherData>());
    EXPECT_FALSE(TuningData::instance().IsSet());
    // The second miss comes before anything suitable is loaded; had it been cached, the asset
    // added next would not be found.
    EXPECT_FALSE(TuningData::instance().IsSet());
    Load<TuningData>(1);
    Load<TuningData>(2);
    auto found = TuningData::instance();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value, 1);
}

TEST_F(SingletonAssetFixture, KeepsTheCachedAssetAndFindsAnotherOnceItIsUnloaded) {
    auto first = Load<LevelData>(1);
    // This first call fills the cache that the rest of the test relies on.
    ASSERT_EQ(LevelData::instance().get(), first.get());
    // Removal takes the asset off the loaded list but does not destroy it, so the cached reference
    // stays valid.
    Engine::Resources::RemoveAsset(first.get());
    auto second = Load<LevelData>(2);
    EXPECT_EQ(LevelData::instance().get(), first.get());  // still alive: kept

    // Destroying marks the asset as dead although the shared pointer still holds its memory. The
    // cache must therefore test whether the object is alive, not merely whether the pointer is
    // null, before it searches again.
    Engine::DestroyImmediate(Engine::Ref<Engine::Object>(first));
    EXPECT_EQ(LevelData::instance().get(), second.get());
}
