"""A private X server (Xvfb, no window manager) and what a test sees of it:
top-level windows in stacking order, monitors, map events and screenshots
(Xlib through ctypes, ImageMagick's import)."""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import subprocess
import time
from dataclasses import dataclass
from typing import Optional

from waits import HarnessError


class XServer:
    """A private Xvfb with one screen and no window manager."""

    def __init__(self, width: int = 1280, height: int = 800, log_dir: Optional[str] = None):
        if shutil.which("Xvfb") is None:
            raise HarnessError("Xvfb is missing (scripts/setup installs it)")
        read_fd, write_fd = os.pipe()
        log = open(os.path.join(log_dir, "xvfb.log"), "wb") if log_dir else subprocess.DEVNULL
        # -displayfd: the server picks a free display and writes its number.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_fd,), stdout=log, stderr=log)
        os.close(write_fd)
        if log is not subprocess.DEVNULL:
            log.close()
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([read_fd], [], [], max(left, 0))
            if not ready:
                self.stop()
                raise HarnessError("Xvfb did not report its display in 20 s")
            chunk = os.read(read_fd, 16)
            if not chunk:
                self.stop()
                raise HarnessError("Xvfb ended before it reported its display")
            number += chunk
        os.close(read_fd)
        self.display = ":" + number.decode().strip()

    def stop(self) -> None:
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
        ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


class _XMapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),
    ]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
        ("l", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", _XMapEvent),
                ("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XRRMonitorInfo(ctypes.Structure):
    _fields_ = [
        ("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
        ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
        ("mheight", ctypes.c_int), ("outputs", ctypes.c_void_p),
    ]


_MAP_NOTIFY = 19
_UNMAP_NOTIFY = 18
_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
_IS_VIEWABLE = 2


def _load(name: str, fallback: str) -> ctypes.CDLL:
    return ctypes.CDLL(ctypes.util.find_library(name) or fallback)


_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# Windows come and go while we look at them: an X error (a window that is
# gone) must not end the test process, as Xlib's default handler would.
_ignore_x_errors = _ERROR_HANDLER_TYPE(lambda display, event: 0)


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int


@dataclass(frozen=True)
class TopWindow:
    xid: int
    title: str
    rect: Rect
    viewable: bool


class XClient:
    """One Xlib connection to the server: top-level windows in stacking order,
    monitors, the root's background, map events, and a window manager's
    close request."""

    def __init__(self, display: str):
        self.x = _load("X11", "libX11.so.6")
        self.xrandr = _load("Xrandr", "libXrandr.so.2")
        x = self.x
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(_XWindowAttributes)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
            ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_XEvent)]
        x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        x.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetErrorHandler.argtypes = [_ERROR_HANDLER_TYPE]
        x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int)]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                          ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_char_p, ctypes.c_int]
        x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xrandr.XRRGetMonitors.restype = ctypes.POINTER(_XRRMonitorInfo)
        self.xrandr.XRRGetMonitors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_int)]
        self.xrandr.XRRFreeMonitors.argtypes = [ctypes.POINTER(_XRRMonitorInfo)]

        x.XSetErrorHandler(_ignore_x_errors)
        self.display = x.XOpenDisplay(display.encode())
        if not self.display:
            raise HarnessError(f"cannot open X display {display}")
        self.root = x.XDefaultRootWindow(self.display)
        self._utf8 = x.XInternAtom(self.display, b"UTF8_STRING", 0)
        self._net_wm_name = x.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self._wm_name = x.XInternAtom(self.display, b"WM_NAME", 0)

    def close(self) -> None:
        if self.display:
            self.x.XCloseDisplay(self.display)
            self.display = None

    def _property_text(self, window: int, atom: int) -> Optional[str]:
        actual_type = ctypes.c_ulong()
        actual_format = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = self.x.XGetWindowProperty(
            self.display, window, atom, 0, 1024, 0, 0, ctypes.byref(actual_type),
            ctypes.byref(actual_format), ctypes.byref(count), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if actual_format.value != 8:
                return None
            return ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
        finally:
            self.x.XFree(data)

    def title(self, window: int) -> str:
        for atom in (self._net_wm_name, self._wm_name):
            text = self._property_text(window, atom)
            if text is not None:
                return text
        return ""

    def top_windows(self) -> list[TopWindow]:
        """The root's children, bottom of the stack first."""
        root_return = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        self.x.XSync(self.display, 0)
        if not self.x.XQueryTree(self.display, self.root, ctypes.byref(root_return),
                                 ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return []
        xids = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        out = []
        for xid in xids:
            attributes = _XWindowAttributes()
            if not self.x.XGetWindowAttributes(self.display, xid, ctypes.byref(attributes)):
                continue  # gone meanwhile
            out.append(TopWindow(
                xid, self.title(xid),
                Rect(attributes.x, attributes.y, attributes.width, attributes.height),
                attributes.map_state == _IS_VIEWABLE))
        return out

    def viewable(self, title: str) -> list[TopWindow]:
        return [w for w in self.top_windows() if w.viewable and w.title == title]

    def is_viewable(self, xid: int) -> bool:
        return any(w.xid == xid and w.viewable for w in self.top_windows())

    def focused_top_window(self) -> Optional[int]:
        """The top-level window that holds the keyboard focus (the focus may
        sit on a child of it), or None."""
        focus = ctypes.c_ulong()
        revert = ctypes.c_int()
        self.x.XGetInputFocus(self.display, ctypes.byref(focus), ctypes.byref(revert))
        window = focus.value
        while window > 1 and window != self.root:  # 0 None, 1 PointerRoot
            root_return = ctypes.c_ulong()
            parent = ctypes.c_ulong()
            children = ctypes.POINTER(ctypes.c_ulong)()
            count = ctypes.c_uint()
            if not self.x.XQueryTree(self.display, window, ctypes.byref(root_return),
                                     ctypes.byref(parent), ctypes.byref(children),
                                     ctypes.byref(count)):
                return None
            if children:
                self.x.XFree(children)
            if parent.value == self.root:
                return window
            window = parent.value
        return None

    def monitors(self) -> list[Rect]:
        count = ctypes.c_int()
        info = self.xrandr.XRRGetMonitors(self.display, self.root, 1, ctypes.byref(count))
        if not info:
            return []
        try:
            return [Rect(info[i].x, info[i].y, info[i].width, info[i].height)
                    for i in range(count.value)]
        finally:
            self.xrandr.XRRFreeMonitors(info)

    def paint_root(self, rgb: tuple[int, int, int]) -> None:
        """A 24-bit TrueColor root: the pixel value is the colour itself."""
        pixel = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        self.x.XSetWindowBackground(self.display, self.root, pixel)
        self.x.XClearWindow(self.display, self.root)
        self.x.XSync(self.display, 0)

    def open_window(self, rect: Rect, texts: dict[str, tuple[str, bytes]],
                    pid: Optional[int] = None) -> int:
        """A mapped top-level window of this client with text properties set
        byte for byte ({"WM_NAME": ("STRING", b"Caf\\xe9")}), as any program
        may set them; _NET_WM_PID when `pid` is given."""
        x = self.x
        xid = x.XCreateSimpleWindow(self.display, self.root, rect.x, rect.y, rect.width,
                                    rect.height, 0, 0, 0xffffff)
        for name, (type_name, data) in texts.items():
            x.XChangeProperty(self.display, xid, x.XInternAtom(self.display, name.encode(), 0),
                              x.XInternAtom(self.display, type_name.encode(), 0), 8, 0, data,
                              len(data))
        if pid is not None:
            value = ctypes.c_long(pid)  # format 32 travels as long in Xlib
            x.XChangeProperty(self.display, xid,
                              x.XInternAtom(self.display, b"_NET_WM_PID", 0),
                              x.XInternAtom(self.display, b"CARDINAL", 0), 32, 0,
                              ctypes.cast(ctypes.byref(value), ctypes.c_char_p), 1)
        x.XMapWindow(self.display, xid)
        x.XSync(self.display, 0)
        return xid

    def destroy_window(self, xid: int) -> None:
        self.x.XDestroyWindow(self.display, xid)
        self.x.XSync(self.display, 0)

    def request_close(self, xid: int) -> None:
        """What a window manager sends when the user closes a window."""
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = xid
        event.xclient.message_type = self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.l[0] = self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0)
        event.xclient.l[1] = 0  # CurrentTime
        self.x.XSendEvent(self.display, xid, 0, 0, ctypes.byref(event))
        self.x.XFlush(self.display)

    # -- map events, for timing --

    def watch_maps(self) -> None:
        self.x.XSelectInput(self.display, self.root, _SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XSync(self.display, 0)

    def next_map_event(self, timeout: float) -> Optional[tuple[str, int, float]]:
        """("map" or "unmap", window, monotonic time of reading) or None when
        `timeout` seconds pass without one."""
        deadline = time.monotonic() + timeout
        fd = self.x.XConnectionNumber(self.display)
        event = _XEvent()
        while True:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, ctypes.byref(event))
                now = time.monotonic()
                if event.type == _MAP_NOTIFY:
                    return ("map", event.xmap.window, now)
                if event.type == _UNMAP_NOTIFY:
                    return ("unmap", event.xmap.window, now)
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], left)


class Screenshot:
    """The root window as 8-bit RGB, taken with ImageMagick's import."""

    def __init__(self, display: str, save_as: Optional[str] = None):
        if shutil.which("import") is None:
            raise HarnessError("ImageMagick's import is missing (scripts/setup installs it)")
        command = ["import", "-display", display, "-window", "root", "-depth", "8", "ppm:-"]
        ppm = subprocess.run(command, capture_output=True, timeout=30, check=True).stdout
        # P6 header: magic, width, height, maximum, each after whitespace.
        fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", ppm)
        if not fields or int(fields.group(3)) != 255:
            raise HarnessError("import did not produce an 8-bit PPM")
        self.width, self.height = int(fields.group(1)), int(fields.group(2))
        self.pixels = ppm[fields.end():fields.end() + self.width * self.height * 3]
        if save_as:
            with open(save_as, "wb") as out:
                out.write(ppm)

    def region(self, rect: Rect) -> bytes:
        x0, y0 = max(rect.x, 0), max(rect.y, 0)
        x1, y1 = min(rect.x + rect.width, self.width), min(rect.y + rect.height, self.height)
        rows = [self.pixels[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
                for y in range(y0, y1)]
        return b"".join(rows)


def _mask(wanted: int) -> bytes:
    return bytes(1 if v == wanted else 0 for v in range(256))


_NONZERO = bytes([0] + [1] * 255)


def count_colour(rgb_bytes: bytes, rgb: tuple[int, int, int]) -> int:
    """Pixels of exactly that colour (each channel's byte map gives 0 or 1
    per pixel; the AND of the three as big integers counts the matches)."""
    masks = [int.from_bytes(rgb_bytes[i::3].translate(_mask(rgb[i])), "big") for i in range(3)]
    return (masks[0] & masks[1] & masks[2]).bit_count()


def count_changed(before: bytes, after: bytes) -> int:
    """Pixels that differ between two regions of the same size."""
    if len(before) != len(after):
        raise HarnessError("regions of different sizes")
    diff = int.from_bytes(before, "big") ^ int.from_bytes(after, "big")
    flags = diff.to_bytes(len(before), "big").translate(_NONZERO)
    changed = 0
    for i in range(3):
        changed |= int.from_bytes(flags[i::3], "big")
    return changed.bit_count()
