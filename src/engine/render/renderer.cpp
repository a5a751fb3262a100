#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include "engine/log.h"
#include "engine/render/draw.h"
#include "engine/render/font_chain.h"
#include "engine/render/window_icon.h"
#include "engine/render/window_presenter.h"
#include "engine/ui/canvas.h"

namespace engine::render {

namespace {
struct State {
  bool started = false;
  Options options;
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen pixels
  SDL_Renderer* renderer = nullptr;
  // A window without a GPU: the target is drawn offscreen at its logical size and shown scaled.
  bool presenting = false;
  WindowPresenter presenter;
  bool windowShown = false;
};

State& S() {
  static auto* s = new State;
  return *s;
}

bool Fail(const std::string& what) {
  log::Error("Renderer: " + what + ": " + SDL_GetError());
  Shutdown();
  return false;
}

// The window keeps the logical aspect and fits on the screen with room to spare.
void WindowSize(const Options& o, int& w, int& h) {
  w = o.width;
  h = o.height;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
  double scale = std::min({1.0, 0.9 * usable.w / o.width, 0.9 * usable.h / o.height});
  w = std::max(1, static_cast<int>(o.width * scale));
  h = std::max(1, static_cast<int>(o.height * scale));
}

bool CreateOffscreenTarget(State& s) {
  s.surface = SDL_CreateRGBSurfaceWithFormat(0, s.options.width, s.options.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s.surface) return false;
  s.renderer = SDL_CreateSoftwareRenderer(s.surface);
  return s.renderer != nullptr;
}

// The name of the OpenGL implementation behind `renderer` when it rasterises on the CPU (Mesa's
// llvmpipe, softpipe or swrast), else empty.
std::string SoftwareGlName(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).find("opengl") == std::string_view::npos)
    return {};
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return {};
  std::string text(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (text.find(software) != std::string::npos) return text;
  return {};
}

// Hidden until its first frame is drawn: a window shown at creation is black until then, while the
// scene loads.
constexpr Uint32 kWindowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;

bool CreateWindowTarget(State& s) {
  int w = 0, h = 0;
  WindowSize(s.options, w, h);
  s.window = SDL_CreateWindow(s.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              kWindowFlags);
  if (!s.window) return false;
  // The GPU where the machine has one (it spares the frame thread the pixel work), else SDL's
  // software renderer. No vsync: the frame clock already paces frames to the target rate.
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED);
  if (!s.renderer) {
    log::Info(std::string("Renderer: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
  } else if (std::string gl = SoftwareGlName(s.renderer); !gl.empty()) {
    // OpenGL rasterised on the CPU redraws the whole window every frame; drawn in software, the
    // target keeps its pixels, so only what changed is drawn again and shown.
    log::Info("Renderer: OpenGL here is a software rasteriser (" + gl + "), drawing with SDL's software renderer");
    SDL_DestroyRenderer(s.renderer);
    s.renderer = nullptr;
    // A window that held a GL context may refuse a plain framebuffer: start it afresh.
    SDL_DestroyWindow(s.window);
    s.window = SDL_CreateWindow(s.options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                kWindowFlags);
    if (!s.window) return false;
  }
  SetWindowIcon(s.window, s.options.iconPath);
  if (!s.renderer) {
    // Drawn in software at the logical size, then scaled into the window's own pixels; SDL would
    // otherwise show those through OpenGL, the very thing avoided.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!CreateOffscreenTarget(s)) return false;
    s.presenting = true;
    return true;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  return SDL_RenderSetLogicalSize(s.renderer, s.options.width, s.options.height) == 0;
}

// Pixels of the target as a surface the caller frees; the offscreen surface is copied so the
// PNG writer never sees a surface the renderer is drawing into.
SDL_Surface* ReadPixels(State& s) {
  SDL_RenderFlush(s.renderer);  // batched drawing reaches the pixels only when flushed
  if (s.surface) return SDL_ConvertSurfaceFormat(s.surface, SDL_PIXELFORMAT_ARGB8888, 0);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(s.renderer, &w, &h) != 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out && SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels, out->pitch) != 0) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}
// Why SDL found no display: the driver was asked for, or what the environment offered it (SDL's
// own error text after a fallback is about whatever it tried last, so it is not used).
std::string NoDisplayReason() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return std::string("SDL_VIDEODRIVER=") + asked + " asks for it";
  auto shown = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(name) + "=" + (value && *value ? value : "(unset)");
  };
  std::string runtime = shown("XDG_RUNTIME_DIR");
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  if (runtimeDir && *runtimeDir && !std::filesystem::is_directory(runtimeDir, ec)) runtime += " (not a folder)";
  return "no display answered: " + shown("DISPLAY") + ", " + shown("WAYLAND_DISPLAY") + ", " + runtime;
}
}  // namespace

bool Start(const Options& options) {
  auto& s = S();
  if (s.started) return true;
  if (options.width <= 0 || options.height <= 0) {
    log::Error("Renderer: bad target size " + std::to_string(options.width) + "x" + std::to_string(options.height));
    return false;
  }
  s.options = options;
  // An offscreen target needs no display; the dummy driver keeps SDL from looking for one.
  if (options.target == Target::Offscreen) SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("cannot start SDL video");
  s.started = true;
  // The font and picture codecs start with the first text and the first picture (and are opened
  // then): the window comes up without waiting for them.
  bool made = options.target == Target::Window ? CreateWindowTarget(s) : CreateOffscreenTarget(s);
  if (!made) return Fail(options.target == Target::Window ? "cannot open a window" : "cannot create the offscreen target");
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(s.renderer, &info);
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string driverName = driver ? driver : "none";
  // SDL goes down its list of video drivers until one starts; when no display answered, that is
  // its offscreen (or dummy) driver, and a "window" there is never seen by anyone.
  if (options.target == Target::Window && (driverName == "offscreen" || driverName == "dummy")) {
    log::Warning("Renderer: no window could be opened: SDL fell back to its " + driverName + " video driver (" + NoDisplayReason() +
                 "); drawing " + std::to_string(options.width) + "x" + std::to_string(options.height) + " offscreen");
  } else {
    log::Info(std::string("Renderer: ") + (options.target == Target::Window ? "window" : "offscreen") + " " +
              std::to_string(options.width) + "x" + std::to_string(options.height) + ", video driver " + driverName + ", " +
              (info.name ? info.name : "unknown") + " renderer");
  }
  // Layout follows the target, so the UI fills what is drawn.
  ui::SetScreenSize({static_cast<float>(options.width), static_cast<float>(options.height)});
  return true;
}

bool started() { return S().started && S().renderer; }

void Shutdown() {
  auto& s = S();
  if (!s.started) return;
  ReleaseTextures();
  CloseFonts();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  if (s.surface) SDL_FreeSurface(s.surface);
  if (s.window) SDL_DestroyWindow(s.window);
  s.renderer = nullptr;
  s.surface = nullptr;
  s.window = nullptr;
  s.presenting = false;
  s.windowShown = false;
  s.presenter = WindowPresenter{};
  IMG_Quit();
  if (TTF_WasInit()) TTF_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  s.started = false;
}

SDL_Renderer* sdlRenderer() { return S().renderer; }
int width() { return S().options.width; }
int height() { return S().options.height; }

void BeginFrame(SDL_Color clear) {
  auto& s = S();
  if (!s.renderer) return;
  SDL_SetRenderDrawColor(s.renderer, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(s.renderer);
}

bool KeepsPixels() { return S().renderer && S().surface; }

void BeginArea(const SDL_Rect& area, SDL_Color clear) {
  auto& s = S();
  if (!s.renderer) return;
  SDL_RenderSetClipRect(s.renderer, &area);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(s.renderer, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderFillRect(s.renderer, &area);
  SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
}

void EndArea() {
  if (S().renderer) SDL_RenderSetClipRect(S().renderer, nullptr);
}

void EndFrame(const std::vector<SDL_Rect>* areas) {
  auto& s = S();
  if (!s.renderer) return;
  if (s.presenting) {
    SDL_RenderFlush(s.renderer);
    s.presenter.Present(s.surface, s.window, areas);
  } else {
    SDL_RenderPresent(s.renderer);
  }
  if (s.window && !s.windowShown) {
    SDL_ShowWindow(s.window);
    s.windowShown = true;
  }
  TrimTextures();
}

void WindowToTarget(float& x, float& y) {
  auto& s = S();
  if (!s.window) return;
  if (s.presenting) {
    s.presenter.WindowToTarget(s.window, x, y);
  } else if (s.renderer) {
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(s.renderer, static_cast<int>(x), static_cast<int>(y), &lx, &ly);
    x = lx, y = ly;
  }
}

void MouseToTarget(int& x, int& y) {
  auto& s = S();
  if (!s.presenting) return;
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  s.presenter.WindowToTarget(s.window, fx, fy);
  x = static_cast<int>(std::floor(fx)), y = static_cast<int>(std::floor(fy));
}

SDL_Window* window() { return S().window; }

bool SavePng(const std::string& path) {
  auto& s = S();
  if (!s.renderer) {
    log::Error("Renderer: no target to save to " + path);
    return false;
  }
  SDL_Surface* pixels = ReadPixels(s);
  if (!pixels) {
    log::Error(std::string("Renderer: cannot read the frame's pixels: ") + SDL_GetError());
    return false;
  }
  std::string temporary = path + ".part";
  bool saved = IMG_SavePNG(pixels, temporary.c_str()) == 0;
  SDL_FreeSurface(pixels);
  std::error_code ec;
  if (saved) std::filesystem::rename(temporary, path, ec);
  if (!saved || ec) {
    log::Error("Renderer: cannot write " + path + ": " + (saved ? ec.message() : std::string(IMG_GetError())));
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace engine::render
