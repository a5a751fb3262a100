#pragma once
// Drawing on the renderer's target: filled rectangles, images and texts. Rasterised texts and
// decoded images are kept as textures while they are drawn every frame; a texture not drawn for a
// while is freed at the end of a frame.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/render/text_layout.h"

namespace engine {
class Asset;
}

namespace engine::render {

void FillRect(const SDL_Rect& rect, SDL_Color color);

// The pixels of a PNG, JPEG or BMP picture, decoded only when its header shows it within the
// largest picture (engine/bundles/picture.h); null, with the reason in `why`, otherwise or when it
// does not decode. The caller frees the surface.
SDL_Surface* DecodePicture(const std::vector<uint8_t>& bytes, std::string* why = nullptr);
// A texture decoded from image bytes (PNG, JPEG, BMP); null (logged once) when they do not decode.
// `key` names the image for the cache: the same key gives the same texture.
SDL_Texture* ImageTexture(const std::string& key, const std::vector<uint8_t>& bytes);
// The texture of an image asset (bundle or built-in resource).
SDL_Texture* AssetTexture(const Asset* asset);
// Draws a texture stretched into `rect`, tinted by `color` (white: as it is), turned by
// `degreesCounterClockwise` about the rectangle's centre.
void DrawImage(SDL_Texture* texture, const SDL_Rect& rect, SDL_Color color = {255, 255, 255, 255}, double degreesCounterClockwise = 0);

// Every pixel that DrawText of the same text may touch: the box and whatever of the text runs past it.
SDL_Rect TextBounds(std::string_view utf8, const TextStyle& style, const SDL_Rect& box);
// Draws `utf8` laid out in `box`; returns the number of glyph runs drawn (0: nothing visible).
int DrawText(std::string_view utf8, const TextStyle& style, SDL_Color color, const SDL_Rect& box);

// Frees textures not drawn during the last frames; the renderer calls it after each frame.
void TrimTextures();
// Frees every texture (before the renderer goes away).
void ReleaseTextures();

}  // namespace engine::render
