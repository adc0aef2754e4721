// Watches frames at the X server, so that figures need no driver and no marks of the program's own.
//
//   xframes launch QUIET_MS -- PROGRAM ARGS...
//     starts the program and waits for a new top-level window to be mapped and then to stay
//     unchanged for QUIET_MS; prints {"pid","window","mapped","painted","frames","looks"} (ms from
//     exec). "painted" is when the window's pixels became what they are at the end: the first of
//     the frames at the end whose hash of the window's pixels equals the final one. Damage alone
//     reports frames that change nothing, and a white frame before the page. "looks" counts the
//     different hashes seen. The program is left running.
//   xframes type WINDOW X Y QUIET_MS KEY...
//     focuses the window, clicks at X,Y, then sends each KEY (a keysym name, with "ctrl+" or
//     "shift+" in front where wanted) through XTest once the window has been unchanged for
//     QUIET_MS; prints {"latencies","frames"}: per key the ms to the window's first change and
//     the number of frames it set off. A KEY of "-" is sent without being measured.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int damage_base;

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Waits for the next X event up to the given time; gives 0 when the time passed first.
static int next_event(Display* display, XEvent* event, double until) {
  while (!XPending(display)) {
    double left = until - now_ms();
    if (left <= 0) return 0;
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, (int)(left + 1));
  }
  XNextEvent(display, event);
  return 1;
}

static int is_damage(Display* display, XEvent* event) {
  if (event->type != damage_base + XDamageNotify) return 0;
  XDamageSubtract(display, ((XDamageNotifyEvent*)event)->damage, None, None);
  return 1;
}

// Waits until the window has not changed for quiet ms (or until the limit); gives the frames seen.
static int settle(Display* display, double quiet, double limit) {
  int frames = 0;
  double end = now_ms() + limit;
  XEvent event;
  for (;;) {
    double until = now_ms() + quiet;
    if (until > end) until = end;
    if (!next_event(display, &event, until)) return frames;
    if (is_damage(display, &event)) frames++;
  }
}

static int ignore_error(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

// FNV-1a over the window's pixels; 0 when the window cannot be read.
static unsigned long long look_of(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 0;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long long hash = 1469598103934665603ULL;
  const unsigned char* bytes = (const unsigned char*)image->data;
  size_t size = (size_t)image->bytes_per_line * image->height;
  for (size_t i = 0; i < size; i++) hash = (hash ^ bytes[i]) * 1099511628211ULL;
  XDestroyImage(image);
  return hash;
}

static int launch(Display* display, double quiet, char** argv) {
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  double start = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    // Its output goes to stderr, so that whoever reads ours is not kept waiting for its end.
    dup2(2, 1);
    execvp(argv[0], argv);
    _exit(127);
  }
  XEvent event;
  Window window = 0;
  double mapped = 0;
  while (!window) {
    if (!next_event(display, &event, start + 60000)) return fprintf(stderr, "no window mapped\n"), 1;
    if (event.type != MapNotify || event.xmap.event != root || event.xmap.override_redirect) continue;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, event.xmap.window, &attributes) || attributes.width < 100) continue;
    window = event.xmap.window;
    mapped = now_ms() - start;
  }
  XSetErrorHandler(ignore_error);
  XDamageCreate(display, window, XDamageReportNonEmpty);
  // Every frame's time and look, the one at mapping first.
  int size = 256, frames = 0;
  double* times = malloc(size * sizeof(double));
  unsigned long long* looks = malloc(size * sizeof(unsigned long long));
  times[0] = mapped;
  looks[0] = look_of(display, window);
  int count = 1;
  double end = now_ms() + 60000;
  for (;;) {
    double until = now_ms() + quiet;
    if (until > end) until = end;
    if (!next_event(display, &event, until)) break;
    if (!is_damage(display, &event)) continue;
    frames++;
    double at = now_ms() - start;
    // Damage that came meanwhile is one frame with the look read now.
    while (XPending(display)) {
      XEvent more;
      XPeekEvent(display, &more);
      if (more.type != damage_base + XDamageNotify) break;
      XNextEvent(display, &more);
      is_damage(display, &more);
      frames++;
    }
    if (count == size) {
      size *= 2;
      times = realloc(times, size * sizeof(double));
      looks = realloc(looks, size * sizeof(unsigned long long));
    }
    times[count] = at;
    looks[count++] = look_of(display, window);
  }
  int settled = count - 1;
  while (settled > 0 && looks[settled - 1] == looks[count - 1]) settled--;
  int different = 0;
  for (int i = 0; i < count; i++) {
    int seen = 0;
    for (int j = 0; j < i && !seen; j++) seen = looks[j] == looks[i];
    different += !seen;
  }
  printf("{\"pid\":%d,\"window\":%lu,\"mapped\":%.1f,\"painted\":%.1f,\"frames\":%d,\"looks\":%d}\n", (int)pid,
         window, mapped, times[settled], frames, different);
  free(times);
  free(looks);
  return 0;
}

static void send_key(Display* display, const char* spec) {
  unsigned int modifiers[4];
  int count = 0;
  while (1) {
    if (!strncmp(spec, "ctrl+", 5)) {
      modifiers[count++] = XKeysymToKeycode(display, XK_Control_L);
      spec += 5;
    } else if (!strncmp(spec, "shift+", 6)) {
      modifiers[count++] = XKeysymToKeycode(display, XK_Shift_L);
      spec += 6;
    } else {
      break;
    }
  }
  KeyCode code = XKeysymToKeycode(display, XStringToKeysym(spec));
  if (!code) {
    fprintf(stderr, "no key %s\n", spec);
    exit(1);
  }
  for (int i = 0; i < count; i++) XTestFakeKeyEvent(display, modifiers[i], True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  for (int i = count - 1; i >= 0; i--) XTestFakeKeyEvent(display, modifiers[i], False, CurrentTime);
  XFlush(display);
}

static int type(Display* display, Window window, int x, int y, double quiet, int count, char** keys) {
  XDamageCreate(display, window, XDamageReportNonEmpty);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  int root_x, root_y;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  settle(display, quiet, 10000);
  printf("{\"latencies\":[");
  int first = 1;
  int frames_count = 0;
  int* frames = calloc(count, sizeof(int));
  for (int i = 0; i < count; i++) {
    int measured = strcmp(keys[i], "-") != 0;
    send_key(display, measured ? keys[i] : keys[++i]);
    double sent = now_ms();
    XEvent event;
    int seen = 0;
    while (!seen && next_event(display, &event, sent + 10000)) seen = is_damage(display, &event);
    double latency = now_ms() - sent;
    int more = settle(display, quiet, 10000);
    if (!measured) continue;
    printf("%s%.2f", first ? "" : ",", seen ? latency : -1);
    first = 0;
    frames[frames_count++] = seen + more;
  }
  printf("],\"frames\":[");
  for (int i = 0; i < frames_count; i++) printf("%s%d", i ? "," : "", frames[i]);
  printf("]}\n");
  free(frames);
  return 0;
}

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(NULL);
  if (!display) return fprintf(stderr, "no display\n"), 1;
  int error_base, major, minor;
  if (!XDamageQueryExtension(display, &damage_base, &error_base) ||
      !XTestQueryExtension(display, &error_base, &error_base, &major, &minor))
    return fprintf(stderr, "the X server lacks Damage or XTest\n"), 1;
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (argc >= 5 && !strcmp(argv[1], "launch") && !strcmp(argv[3], "--"))
    return launch(display, atof(argv[2]), argv + 4);
  if (argc >= 6 && !strcmp(argv[1], "type"))
    return type(display, strtoul(argv[2], NULL, 0), atoi(argv[3]), atoi(argv[4]), atof(argv[5]), argc - 6,
                argv + 6);
  fprintf(stderr, "usage: xframes launch QUIET_MS -- PROGRAM ARGS... | xframes type WINDOW X Y QUIET_MS KEY...\n");
  return 2;
}
