// Pictures from bundles: the header is read before anything is decoded, and a picture above the
// largest size is refused with a warning that names its bundle and asset, then drawn as missing.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include "engine/bundles/assets.h"
#include "engine/bundles/picture.h"
#include "engine/log.h"
#include "engine/render/draw.h"
#include "render_fixture.h"
#include "support/bundle_fixture.h"

namespace {

void Put32(std::string& s, size_t at, uint32_t v, bool big) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(big ? v >> (24 - 8 * i) : v >> (8 * i));
}

// A hundred bytes that claim a picture of w x h: the header and nothing of its pixels.
std::string PngClaiming(uint32_t w, uint32_t h) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  s.resize(100, '\0');
  Put32(s, 16, w, true);
  Put32(s, 20, h, true);
  s[24] = 8;  // bit depth
  s[25] = 6;  // RGBA
  return s;
}
std::string JpegClaiming(uint16_t w, uint16_t h) {
  // SOI, an APP0 segment to skip, then a baseline frame header.
  std::string s("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08", 13);
  s += static_cast<char>(h >> 8);
  s += static_cast<char>(h);
  s += static_cast<char>(w >> 8);
  s += static_cast<char>(w);
  s.resize(100, '\0');
  return s;
}
std::string BmpClaiming(int32_t w, int32_t h) {
  std::string s(100, '\0');
  s[0] = 'B';
  s[1] = 'M';
  Put32(s, 14, 40, false);
  Put32(s, 18, static_cast<uint32_t>(w), false);
  Put32(s, 22, static_cast<uint32_t>(h), false);
  return s;
}

std::string RealPng(int w, int h) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 10, 10, 255));
  std::string path = std::filesystem::temp_directory_path() / ("gh-picture-" + std::to_string(getpid()) + ".png");
  IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  std::string bytes = test::ReadFile(path);
  std::filesystem::remove(path);
  return bytes;
}

class PictureTest : public test::RenderTest {};

TEST_F(PictureTest, PicturesAboveTheLimitAreRefusedBeforeDecodingAndNamedWithTheirBundle) {
  struct Case {
    const char* asset;
    std::string bytes;
    std::string refusal;  // empty: within the limit
  };
  const Case cases[] = {
      {"bomb.png", PngClaiming(65535, 65535), "65535x65535 pixels, above the largest picture of 4096x4096"},
      {"big.png", PngClaiming(12000, 12000), "12000x12000 pixels, above the largest picture of 4096x4096"},
      {"wide.png", PngClaiming(4097, 1), "4097x1 pixels, above the largest picture of 4096x4096"},
      {"zero.png", PngClaiming(0, 10), "PNG of 0x10 pixels"},
      {"bomb.jpg", JpegClaiming(20000, 20000), "20000x20000 pixels, above the largest picture of 4096x4096"},
      {"bomb.bmp", BmpClaiming(100000, -100000), "100000x100000 pixels, above the largest picture of 4096x4096"},
      {"gif.png", "GIF89a\x10\x00\x10\x00", "no PNG, JPEG or BMP header"},
      // At the limit: taken (these bytes then simply fail to decode).
      {"edge.png", PngClaiming(4096, 4096), ""},
      {"edge.jpg", JpegClaiming(4096, 4096), ""},
  };
  std::map<std::string, std::string> entries;
  for (const Case& c : cases) entries[std::string("Assets/Resources/") + c.asset] = c.bytes;
  const std::string path = dataDir + "/pictures.ab";
  ASSERT_TRUE(test::WriteBundle(path, entries));
  engine::Bundle* bundle = engine::Bundle::LoadFromFile(path);
  ASSERT_NE(bundle, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    const std::string name = std::string("Assets/Resources/") + c.asset;
    engine::Asset* asset = bundle->LoadAsset<engine::Picture>(name);
    ASSERT_NE(asset, nullptr);  // the asset is there; only its pixels are refused
    EXPECT_EQ(engine::picture::Refusal(asset->bytes().data(), asset->bytes().size()), c.refusal);
    const std::string warning = "W Picture " + name + " in bundle " + path + " is not decoded (" + c.refusal + "); it is drawn as a missing picture";
    auto lines = engine::log::Captured();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), warning), c.refusal.empty() ? 0 : 1);
    std::string why;
    EXPECT_EQ(engine::render::DecodePicture(asset->bytes(), &why), nullptr);
    if (!c.refusal.empty()) {
      EXPECT_EQ(why, c.refusal);
    }
    EXPECT_EQ(engine::render::AssetTexture(asset), nullptr);  // drawn as a missing picture
  }
  bundle->Unload(true);
}

TEST_F(PictureTest, PicturesWithinTheLimitDecodeToTheirSize) {
  for (auto [w, h] : {std::pair{3, 2}, std::pair{1, 300}}) {
    std::string png = RealPng(w, h);
    std::vector<uint8_t> bytes(png.begin(), png.end());
    SDL_Surface* surface = engine::render::DecodePicture(bytes);
    ASSERT_NE(surface, nullptr) << IMG_GetError();
    EXPECT_EQ(surface->w, w);
    EXPECT_EQ(surface->h, h);
    SDL_FreeSurface(surface);
  }
}

}  // namespace
