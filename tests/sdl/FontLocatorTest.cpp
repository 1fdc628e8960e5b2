/*
 * Checks that the file and face index FontLocator reports open with SDL_ttf and hold four sample
 * Chinese characters; on a machine without such a font it fails and prints the reason.
 */
#include "engine/sdl/FontLocator.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(FontLocator, FindsAnInstalledFontThatDrawsChinese) {
    std::string why;
    auto face = FontLocator::FindChineseFont(why);
    ASSERT_TRUE(face) << why;
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFontIndex(face->file.c_str(), 24, face->index);
    ASSERT_NE(font, nullptr) << face->file;
    for (Uint32 ch : {0x4F60u, 0x597Du, 0x6E20u, 0x9053u})  // 你 好 渠 道
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << std::hex << ch;
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
}  // namespace Engine
