"""The X server's input devices as a test sees them (libXi through ctypes):
the slave devices and whether they float, and input made to come from the
server's own physical devices ("Xvfb keyboard", "Xvfb mouse") even while
they float, as a user's keyboard and mouse would give it."""

from __future__ import annotations

import ctypes
import ctypes.util
import time

from waits import HarnessError

PHYSICAL = ("Xvfb keyboard", "Xvfb mouse")
XI_SLAVE_POINTER, XI_SLAVE_KEYBOARD, XI_FLOATING_SLAVE = 3, 4, 5


class _XIDeviceInfo(ctypes.Structure):
    _fields_ = [("deviceid", ctypes.c_int), ("name", ctypes.c_char_p), ("use", ctypes.c_int),
                ("attachment", ctypes.c_int), ("enabled", ctypes.c_int),
                ("num_classes", ctypes.c_int), ("classes", ctypes.c_void_p)]


class InputDevices:
    """The server's slave devices through XInput 2."""

    def __init__(self, display: str):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xi = ctypes.CDLL(ctypes.util.find_library("Xi") or "libXi.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xi.XIQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
        self.xi.XIQueryDevice.restype = ctypes.POINTER(_XIDeviceInfo)
        self.xi.XIQueryDevice.argtypes = [ctypes.c_void_p, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int)]
        self.xi.XIFreeDeviceInfo.argtypes = [ctypes.POINTER(_XIDeviceInfo)]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise HarnessError(f"cannot open {display}")
        major, minor = ctypes.c_int(2), ctypes.c_int(0)
        if self.xi.XIQueryVersion(self.display, ctypes.byref(major), ctypes.byref(minor)) != 0:
            raise HarnessError("the X server has no XInput 2")

    def close(self) -> None:
        self.x11.XCloseDisplay(self.display)

    def slaves(self) -> dict[str, tuple[bool, int]]:
        """Slave name -> (floating, master id)."""
        count = ctypes.c_int(0)
        info = self.xi.XIQueryDevice(self.display, 0, ctypes.byref(count))  # XIAllDevices
        out = {}
        for i in range(count.value):
            d = info[i]
            if d.use in (XI_SLAVE_POINTER, XI_SLAVE_KEYBOARD, XI_FLOATING_SLAVE):
                floating = d.use == XI_FLOATING_SLAVE
                out[d.name.decode(errors="replace")] = (floating, 0 if floating else d.attachment)
        if info:
            self.xi.XIFreeDeviceInfo(info)
        return out

    def ids(self) -> dict[str, int]:
        count = ctypes.c_int(0)
        info = self.xi.XIQueryDevice(self.display, 0, ctypes.byref(count))
        out = {info[i].name.decode(errors="replace"): info[i].deviceid
               for i in range(count.value)}
        if info:
            self.xi.XIFreeDeviceInfo(info)
        return out

    def physical_floating(self) -> bool:
        s = self.slaves()
        return all(s.get(name, (False, 0))[0] for name in PHYSICAL)

    def physical_attached(self) -> bool:
        s = self.slaves()
        return all(name in s and not s[name][0] for name in PHYSICAL)

    def xtest_attached(self) -> bool:
        xtest = [v for k, v in self.slaves().items() if "XTEST" in k]
        return len(xtest) >= 2 and not any(floating for floating, _ in xtest)


class _XDevice(ctypes.Structure):
    _fields_ = [("device_id", ctypes.c_ulong), ("num_classes", ctypes.c_int),
                ("classes", ctypes.c_void_p)]


class PhysicalInput:
    """Input from the server's own devices, also while they float: XTEST's
    device events through the first version of the input extension."""

    def __init__(self, devices: InputDevices):
        self.devices = devices
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        xi, x11 = devices.xi, devices.x11
        xi.XOpenDevice.restype = ctypes.POINTER(_XDevice)
        xi.XOpenDevice.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeDeviceKeyEvent.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(_XDevice), ctypes.c_uint, ctypes.c_int,
            ctypes.c_void_p, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeDeviceMotionEvent.argtypes = [
            ctypes.c_void_p, ctypes.POINTER(_XDevice), ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.c_int, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        ids = devices.ids()
        self.keyboard = xi.XOpenDevice(devices.display, ids["Xvfb keyboard"])
        self.mouse = xi.XOpenDevice(devices.display, ids["Xvfb mouse"])
        if not self.keyboard or not self.mouse:
            raise HarnessError("the physical devices cannot be opened")

    def key(self, keycode: int) -> None:
        for down in (1, 0):
            self.xtst.XTestFakeDeviceKeyEvent(self.devices.display, self.keyboard, keycode, down,
                                              None, 0, 0)
        self.devices.x11.XFlush(self.devices.display)

    def keycode(self, keysym_name: str) -> int:
        """The key of the server's keymap for a keysym name ("a", "2", "Return")."""
        keysym = self.devices.x11.XStringToKeysym(keysym_name.encode())
        code = self.devices.x11.XKeysymToKeycode(self.devices.display, keysym) if keysym else 0
        if not code:
            raise HarnessError(f"no key gives {keysym_name!r}")
        return code

    def press(self, keysym_name: str) -> None:
        self.key(self.keycode(keysym_name))

    def type(self, text: str, delay: float = 0.03) -> None:
        """Letters and digits without modifiers, one key press each."""
        for ch in text:
            self.press(ch)
            time.sleep(delay)

    def move(self, dx: int, dy: int) -> None:
        axes = (ctypes.c_int * 2)(dx, dy)
        self.xtst.XTestFakeDeviceMotionEvent(self.devices.display, self.mouse, 1, 0, axes, 2, 0)
        self.devices.x11.XFlush(self.devices.display)
