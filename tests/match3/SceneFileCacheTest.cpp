// Scene files are parsed once per process: a later load of an unchanged file reuses the parsed
// form, a changed file is read again, and a broken or missing file fails the same way every time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "src/match3/scenes/SceneDataError.h"
#include "src/match3/scenes/SceneFileCache.h"

namespace {

const char* const kOneObject = R"({"objects": [{"name": "A"}]})";
const char* const kTwoObjects = R"({"objects": [{"name": "A"}, {"name": "B"}]})";
const char* const kBroken = R"({"objects": [{"name": "A", "colour": 1}]})";

class SceneFileCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneFileCache::Clear();
        dir = std::filesystem::temp_directory_path() /
              ("match3-scene-cache-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        file = dir / "Scene.json";
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        SceneFileCache::Clear();
    }
    void Write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    // The message of the error a load raises; empty when it loads.
    [[nodiscard]] std::string LoadError() const {
        try {
            (void)SceneFileCache::Load(file);
        } catch (const SceneDataError& e) {
            return e.what();
        }
        return "";
    }

    std::filesystem::path dir;
    std::filesystem::path file;
};

TEST_F(SceneFileCacheTest, AnUnchangedFileIsParsedOnceAndAChangedOneAgain) {
    Write(kOneObject);
    const auto first = SceneFileCache::Load(file);
    EXPECT_EQ(SceneFileCache::Load(file), first);
    ASSERT_EQ(first->objects.size(), 1u);

    Write(kTwoObjects);
    const auto changed = SceneFileCache::Load(file);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->objects.size(), 2u);
    EXPECT_EQ(first->objects.size(), 1u);  // a form handed out earlier stays as it was
    EXPECT_EQ(SceneFileCache::Load(file), changed);
}

TEST_F(SceneFileCacheTest, ABrokenFileFailsAsTheUncachedLoadDoesOnEveryLoad) {
    Write(kBroken);
    std::string uncached;
    try {
        (void)SceneFile::Load(file);
    } catch (const SceneDataError& e) {
        uncached = e.what();
    }
    ASSERT_FALSE(uncached.empty());
    EXPECT_EQ(LoadError(), uncached);
    EXPECT_EQ(LoadError(), uncached);

    Write(kOneObject);
    EXPECT_EQ(LoadError(), "");
    Write(kBroken);  // a good form kept earlier is not handed out for the broken text
    EXPECT_EQ(LoadError(), uncached);
}

TEST_F(SceneFileCacheTest, AFileGoneAfterItWasKeptCannotBeRead) {
    Write(kOneObject);
    (void)SceneFileCache::Load(file);
    std::filesystem::remove(file);
    EXPECT_EQ(LoadError(), file.string() + ": (file): cannot be read");
}

TEST_F(SceneFileCacheTest, FilesAreKeptByPath) {
    const auto other = dir / "Other.json";
    Write(kOneObject);
    std::ofstream(other, std::ios::binary) << kTwoObjects;
    const auto a = SceneFileCache::Load(file);
    const auto b = SceneFileCache::Load(other);
    EXPECT_EQ(a->objects.size(), 1u);
    EXPECT_EQ(b->objects.size(), 2u);
    EXPECT_EQ(b->source, other.string());
    EXPECT_EQ(SceneFileCache::Load(file), a);
}

}  // namespace
