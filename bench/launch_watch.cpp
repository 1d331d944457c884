// Starts one program under the X server of $DISPLAY and reports how long it
// took to show its window and its board, and how much memory it holds.
//
//   zervik_launch_watch [--region X,Y,W,H] [--settle-ms MS] [--quiet-ms MS]
//                       [--limit-ms MS] [--dump FILE.ppm] [--verbose] -- PROGRAM [ARGS...]
//
// One clock (CLOCK_MONOTONIC) times both ends: the moment before the
// program is spawned, and the MapNotify of its top-level window, seen by
// watching the root window with SubstructureNotifyMask (the first window
// mapped as a child of the root that is not override-redirect and is at
// least 100 x 100: no window manager runs, so the program's own window is
// that child). From the map on, the board region of the window (X,Y,W,H in
// window pixels) is read with XGetImage every 2 ms; every distinct picture
// is kept with the time it was first seen. Once the settle time after the
// map has passed and the region has not changed for the quiet time, its
// last picture is the board as the program shows it; the board counts as
// drawn at the first picture in which at least 98% of the region's pixels
// already have their final colour. A region one colour covers for 90% or
// more is no board yet, however long it stays so. (The region is chosen per program as a
// part of the window that shows only the board: animations elsewhere, such
// as a panel opening over the middle of the board, do not delay it. A
// window that grows after its map may leave part of the region outside
// it at first: that part counts as not yet drawn. --dump writes the region's
// final picture, to check the region against; --verbose lists every
// distinct picture with its time and its share of final pixels.)
//
// At the settle time after the map (1 s unless told) it reads the
// program's resident memory from /proc/PID/smaps_rollup (Rss and Pss), the
// number of distinct shared libraries mapped (/proc/PID/maps) and its
// threads, then ends the program (SIGTERM, SIGKILL after 3 s).
//
// Prints one line: map_ms=... board_ms=... rss_kb=... pss_kb=... libs=...
// threads=... frames=... (board_ms=NA when the region never settled).
// Exit status 0 when the window was mapped, 1 otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void SleepUntilMs(double ms) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(ms / 1e3);
  t.tv_nsec = static_cast<long>((ms - static_cast<double>(t.tv_sec) * 1e3) * 1e6);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

// Errors of requests on a window that goes away (or is not yet viewable)
// are expected; they are counted, not fatal.
int xErrors = 0;
int IgnoreXError(Display*, XErrorEvent*) {
  ++xErrors;
  return 0;
}

struct TRegion {
  int x = 0, y = 0, w = 0, h = 0;
};

struct TFrame {
  double ms = 0;  // since the spawn
  std::vector<std::uint32_t> pixels;
  bool uniform = true;
};

struct TMemory {
  long rssKb = -1, pssKb = -1;
  int libs = -1, threads = -1;
};

long FieldKb(const std::string& text, const char* name) {
  std::istringstream in(text);
  std::string line;
  const std::size_t n = std::strlen(name);
  while (std::getline(in, line))
    if (line.compare(0, n, name) == 0) return std::strtol(line.c_str() + n, nullptr, 10);
  return -1;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TMemory ReadMemory(pid_t pid) {
  TMemory m;
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string rollup = ReadAll(proc + "/smaps_rollup");
  m.rssKb = FieldKb(rollup, "Rss:");
  m.pssKb = FieldKb(rollup, "Pss:");
  m.threads = static_cast<int>(FieldKb(ReadAll(proc + "/status"), "Threads:"));
  // Every file mapped whose name has ".so" as a word of its own: libX.so,
  // libX.so.6, libX-1.2.so.0.
  std::istringstream maps(ReadAll(proc + "/maps"));
  std::set<std::string> libs;
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t so = name.find(".so");
    if (so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.'))
      libs.insert(path);
  }
  m.libs = static_cast<int>(libs.size());
  return m;
}

// Pixels of the region outside the window (a window that grows after its
// map) hold a value no pixel of a 24-bit screen has: they never match.
constexpr std::uint32_t kOutside = 0xFF000000u;

// Reads the part of region `r` inside the window's current `width` x
// `height` into `out`, row by row, the rest as kOutside.
bool GrabRegion(Display* display, Window window, const TRegion& r, int width, int height,
                std::vector<std::uint32_t>& out) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
  if (x1 <= x0 || y1 <= y0) return false;
  const int before = xErrors;
  XImage* image = XGetImage(display, window, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
  if (!image || xErrors != before) {
    if (image) XDestroyImage(image);
    return false;
  }
  out.assign(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h), kOutside);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      std::uint32_t pixel;
      if (image->bits_per_pixel == 32)
        pixel = reinterpret_cast<const std::uint32_t*>(image->data + (y - y0) * image->bytes_per_line)[x - x0];
      else
        pixel = static_cast<std::uint32_t>(XGetPixel(image, x - x0, y - y0));
      out[static_cast<std::size_t>(y - r.y) * r.w + (x - r.x)] = pixel & 0xFFFFFFu;
    }
  XDestroyImage(image);
  return true;
}

// A region one colour covers almost entirely is not yet a board (the
// window's background before its first paint, say).
bool NearlyUniform(const std::vector<std::uint32_t>& pixels) {
  if (pixels.empty()) return true;
  std::vector<std::uint32_t> sorted = pixels;
  std::sort(sorted.begin(), sorted.end());
  std::size_t longest = 0, run = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    run = i > 0 && sorted[i] == sorted[i - 1] ? run + 1 : 1;
    longest = std::max(longest, run);
  }
  return longest * 10 >= pixels.size() * 9;
}

double MatchFraction(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.size(); ++i) same += a[i] == b[i] ? 1 : 0;
  return static_cast<double>(same) / static_cast<double>(a.size());
}

void EndProgram(pid_t pid) {
  kill(pid, SIGTERM);
  const double limit = NowMs() + 3000;
  while (NowMs() < limit) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    SleepUntilMs(NowMs() + 10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int Usage() {
  std::fprintf(stderr,
               "usage: zervik_launch_watch [--region X,Y,W,H] [--settle-ms MS] [--quiet-ms MS]\n"
               "                           [--limit-ms MS] [--dump FILE.ppm] [--verbose] -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TRegion region;
  double settleMs = 1000, quietMs = 300, limitMs = 15000;
  std::string dumpPath;
  bool verbose = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc && arg != "--verbose") return Usage();
    if (arg == "--region") {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &region.x, &region.y, &region.w, &region.h) != 4 ||
          region.w <= 0 || region.h <= 0)
        return Usage();
    } else if (arg == "--settle-ms") {
      settleMs = std::atof(argv[++i]);
    } else if (arg == "--quiet-ms") {
      quietMs = std::atof(argv[++i]);
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--dump") {
      dumpPath = argv[++i];
    } else if (arg == "--limit-ms") {
      limitMs = std::atof(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (i >= argc) return Usage();

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "zervik_launch_watch: cannot open display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[i], nullptr, nullptr, argv + i, environ) != 0) {
    std::fprintf(stderr, "zervik_launch_watch: cannot start %s\n", argv[i]);
    return 2;
  }

  // The map of the program's top-level window.
  Window window = 0;
  int width = 0, height = 0;  // the window's, kept from its ConfigureNotify
  double mapMs = -1;
  const int fd = ConnectionNumber(display);
  while (window == 0 && NowMs() - start < limitMs) {
    if (!XPending(display)) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 20);
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        std::fprintf(stderr, "zervik_launch_watch: %s ended before mapping a window\n", argv[i]);
        return 1;
      }
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    const double at = NowMs();
    if (event.type != MapNotify || event.xmap.override_redirect) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, event.xmap.window, &attributes)) continue;
    if (attributes.width < 100 || attributes.height < 100) continue;
    window = event.xmap.window;
    width = attributes.width;
    height = attributes.height;
    mapMs = at - start;
    if (region.w == 0) region = TRegion{0, 0, attributes.width, attributes.height};
  }
  if (window == 0) {
    std::fprintf(stderr, "zervik_launch_watch: no window was mapped\n");
    EndProgram(pid);
    return 1;
  }

  // The board region every 2 ms until it has settled.
  std::vector<TFrame> frames;
  std::vector<std::uint32_t> pixels;
  TMemory memory;
  bool memoryRead = false;
  double lastChange = start + mapMs;
  double next = NowMs();
  for (;;) {
    SleepUntilMs(next);
    next += 2;
    const double now = NowMs();
    if (!memoryRead && now - start >= mapMs + settleMs) {
      memory = ReadMemory(pid);
      memoryRead = true;
    }
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ConfigureNotify && event.xconfigure.window == window) {
        width = event.xconfigure.width;
        height = event.xconfigure.height;
      }
    }
    if (GrabRegion(display, window, region, width, height, pixels)) {
      const double seen = NowMs();
      if (frames.empty() || frames.back().pixels != pixels) {
        frames.push_back(TFrame{seen - start, pixels, NearlyUniform(pixels)});
        lastChange = seen;
      }
    }
    const bool board = !frames.empty() && !frames.back().uniform;
    if (memoryRead && now - lastChange >= quietMs && board) break;
    if (now - start >= mapMs + limitMs) break;
    if (next < NowMs()) next = NowMs();  // a late poll is not made up for
  }

  double boardMs = -1;
  if (!frames.empty() && NowMs() - lastChange >= quietMs && !frames.back().uniform) {
    if (verbose)
      for (const TFrame& frame : frames) {
        std::size_t outside = 0;
        for (const std::uint32_t pixel : frame.pixels) outside += pixel == kOutside ? 1 : 0;
        std::fprintf(stderr, "frame at %.1f ms: %.1f%% final, %.1f%% outside the window%s\n", frame.ms,
                     100 * MatchFraction(frame.pixels, frames.back().pixels),
                     100.0 * static_cast<double>(outside) / static_cast<double>(frame.pixels.size()),
                     frame.uniform ? ", nearly one colour" : "");
      }
    for (const TFrame& frame : frames)
      if (MatchFraction(frame.pixels, frames.back().pixels) >= 0.98) {
        boardMs = frame.ms;
        break;
      }
  }
  EndProgram(pid);
  XCloseDisplay(display);
  if (!dumpPath.empty() && !frames.empty()) {
    std::FILE* out = std::fopen(dumpPath.c_str(), "wb");
    if (out) {
      std::fprintf(out, "P6\n%d %d\n255\n", region.w, region.h);
      for (const std::uint32_t pixel : frames.back().pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, out);
      }
      std::fclose(out);
    }
  }

  std::printf("map_ms=%.1f board_ms=", mapMs);
  if (boardMs >= 0)
    std::printf("%.1f", boardMs);
  else
    std::printf("NA");
  std::printf(" rss_kb=%ld pss_kb=%ld libs=%d threads=%d frames=%zu\n", memory.rssKb, memory.pssKb,
              memory.libs, memory.threads, frames.size());
  return 0;
}
