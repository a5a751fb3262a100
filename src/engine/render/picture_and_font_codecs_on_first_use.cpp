// SDL_image and SDL_ttf opened on first use. Linked at build time, they and the libraries only they
// bring (PNG, JPEG, TIFF, WebP, FreeType, HarfBuzz and theirs) are bound by the dynamic loader
// before main runs, on every launch, although nothing decodes a picture or lays out text before
// the loading screen's first frame, and a headless run never does. This file defines the functions
// the renderer calls, each forwarding to the real one; each library is opened when the first of
// its functions is called.
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <atomic>
#include <mutex>

#include "engine/base/library_on_first_use.h"

#ifndef GAMEHOST_SDL_IMAGE_LIBRARY
#define GAMEHOST_SDL_IMAGE_LIBRARY "libSDL2_image-2.0.so.0"
#endif
#ifndef GAMEHOST_SDL_TTF_LIBRARY
#define GAMEHOST_SDL_TTF_LIBRARY "libSDL2_ttf-2.0.so.0"
#endif

namespace {

struct PictureCodecs {
  decltype(&IMG_Quit) quit;
  decltype(&IMG_LoadPNG_RW) loadPng;
  decltype(&IMG_LoadJPG_RW) loadJpeg;
  decltype(&IMG_LoadBMP_RW) loadBmp;
  decltype(&IMG_SavePNG) savePng;
};

struct FontCodecs {
  decltype(&TTF_Init) init;
  decltype(&TTF_WasInit) wasInit;
  decltype(&TTF_Quit) quit;
  decltype(&TTF_OpenFontIndex) openFontIndex;
  decltype(&TTF_CloseFont) closeFont;
  decltype(&TTF_GlyphIsProvided32) glyphIsProvided32;
  decltype(&TTF_SizeUTF8) sizeUtf8;
  decltype(&TTF_RenderUTF8_Blended) renderUtf8Blended;
  decltype(&TTF_FontAscent) fontAscent;
  decltype(&TTF_FontDescent) fontDescent;
};

std::atomic<bool> picturesOpened{false}, fontsOpened{false};

const PictureCodecs& Pictures() {
  static PictureCodecs codecs;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    const char* file = GAMEHOST_SDL_IMAGE_LIBRARY;
    void* library = engine::OpenLibraryForGood(file);
    engine::BindFromLibrary(library, file, codecs.quit, "IMG_Quit");
    engine::BindFromLibrary(library, file, codecs.loadPng, "IMG_LoadPNG_RW");
    engine::BindFromLibrary(library, file, codecs.loadJpeg, "IMG_LoadJPG_RW");
    engine::BindFromLibrary(library, file, codecs.loadBmp, "IMG_LoadBMP_RW");
    engine::BindFromLibrary(library, file, codecs.savePng, "IMG_SavePNG");
    picturesOpened = true;
  });
  return codecs;
}

const FontCodecs& Fonts() {
  static FontCodecs codecs;
  static std::once_flag loaded;
  std::call_once(loaded, [] {
    const char* file = GAMEHOST_SDL_TTF_LIBRARY;
    void* library = engine::OpenLibraryForGood(file);
    engine::BindFromLibrary(library, file, codecs.init, "TTF_Init");
    engine::BindFromLibrary(library, file, codecs.wasInit, "TTF_WasInit");
    engine::BindFromLibrary(library, file, codecs.quit, "TTF_Quit");
    engine::BindFromLibrary(library, file, codecs.openFontIndex, "TTF_OpenFontIndex");
    engine::BindFromLibrary(library, file, codecs.closeFont, "TTF_CloseFont");
    engine::BindFromLibrary(library, file, codecs.glyphIsProvided32, "TTF_GlyphIsProvided32");
    engine::BindFromLibrary(library, file, codecs.sizeUtf8, "TTF_SizeUTF8");
    engine::BindFromLibrary(library, file, codecs.renderUtf8Blended, "TTF_RenderUTF8_Blended");
    engine::BindFromLibrary(library, file, codecs.fontAscent, "TTF_FontAscent");
    engine::BindFromLibrary(library, file, codecs.fontDescent, "TTF_FontDescent");
    fontsOpened = true;
  });
  return codecs;
}

}  // namespace

extern "C" {

// Asking whether a library that was never opened is started, or stopping it, needs no opening.
void IMG_Quit() {
  if (picturesOpened) Pictures().quit();
}
SDL_Surface* IMG_LoadPNG_RW(SDL_RWops* source) { return Pictures().loadPng(source); }
SDL_Surface* IMG_LoadJPG_RW(SDL_RWops* source) { return Pictures().loadJpeg(source); }
SDL_Surface* IMG_LoadBMP_RW(SDL_RWops* source) { return Pictures().loadBmp(source); }
int IMG_SavePNG(SDL_Surface* surface, const char* file) { return Pictures().savePng(surface, file); }

int TTF_Init() { return Fonts().init(); }
int TTF_WasInit() { return fontsOpened ? Fonts().wasInit() : 0; }
void TTF_Quit() {
  if (fontsOpened) Fonts().quit();
}
TTF_Font* TTF_OpenFontIndex(const char* file, int pointSize, long index) { return Fonts().openFontIndex(file, pointSize, index); }
void TTF_CloseFont(TTF_Font* font) { Fonts().closeFont(font); }
int TTF_GlyphIsProvided32(TTF_Font* font, Uint32 codePoint) { return Fonts().glyphIsProvided32(font, codePoint); }
int TTF_SizeUTF8(TTF_Font* font, const char* text, int* width, int* height) { return Fonts().sizeUtf8(font, text, width, height); }
SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color color) { return Fonts().renderUtf8Blended(font, text, color); }
int TTF_FontAscent(const TTF_Font* font) { return Fonts().fontAscent(font); }
int TTF_FontDescent(const TTF_Font* font) { return Fonts().fontDescent(font); }

}  // extern "C"
