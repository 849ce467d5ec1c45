"""Two small Wayland clients the tests speak to the compositor directly, each over one
connection kept open for the whole test: pictures of a region of the output (the
wlr-screencopy protocol) and a keyboard (the virtual-keyboard protocol).

Both would otherwise be a process per use: grim starts one for each picture, which takes 70
to 150 ms on a busy machine, longer than the game's 100 ms shot lasts; wtype brings a new
keyboard with each call, whose keymap the compositor compiles while it draws nothing, 200 ms
on a busy machine, so a shot could come and go unseen and keys arrive late. Over one
connection a picture takes one output frame and a key a few milliseconds.
"""

import mmap
import os
import socket
import struct
import time

from mjtest.xharness import Image, TestFailure

# wl_shm formats this reads: byte order in memory of one pixel
_ORDER = {0: "BGRA", 1: "BGRX", 0x34324258: "RGBX", 0x34324241: "RGBA"}  # ARGB/XRGB/XBGR/ABGR8888
_Y_INVERT = 1


def _string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0" * (-len(raw) % 4)


class Client:
    """The wire protocol, the registry and binding globals."""

    def __init__(self, runtime_dir, display, needs):
        path = display if display.startswith("/") else os.path.join(runtime_dir, display)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(10)
        self.sock.connect(path)
        self.next_id = 2  # 1 is wl_display
        self.inbox = b""
        self.handlers = {1: self._display_event}
        self.globals = {}
        registry = self._new(self._registry_event)
        self._send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self._roundtrip()
        for name in needs:
            if name not in self.globals:
                raise TestFailure(f"the compositor offers no {name}")
        self.registry = registry

    def close(self):
        self.sock.close()

    # ------------------------------------------------------------------ wire
    def _new(self, handler):
        oid = self.next_id
        self.next_id += 1
        self.handlers[oid] = handler
        return oid

    def _send(self, oid, opcode, body=b"", fds=()):
        msg = struct.pack("<II", oid, ((8 + len(body)) << 16) | opcode) + body
        if fds:
            self.sock.sendmsg([msg], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                       struct.pack(f"<{len(fds)}i", *fds))])
        else:
            self.sock.sendall(msg)

    def _dispatch_one(self):
        while len(self.inbox) < 8 or len(self.inbox) < (struct.unpack_from("<I", self.inbox, 4)[0] >> 16):
            chunk = self.sock.recv(65536)
            if not chunk:
                raise TestFailure("the compositor closed the picture connection")
            self.inbox += chunk
        oid, word = struct.unpack_from("<II", self.inbox)
        size = word >> 16
        body, self.inbox = self.inbox[8:size], self.inbox[size:]
        handler = self.handlers.get(oid)
        if handler is not None:
            handler(word & 0xFFFF, body)

    def _roundtrip(self):
        done = []
        callback = self._new(lambda op, body: done.append(True))
        self._send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        while not done:
            self._dispatch_one()
        del self.handlers[callback]

    def _display_event(self, opcode, body):
        if opcode == 0:  # error
            oid, code, length = struct.unpack_from("<III", body)
            text = body[12:12 + length - 1].decode(errors="replace")
            raise TestFailure(f"Wayland error on object {oid} (code {code}): {text}")
        if opcode == 1:  # delete_id
            self.handlers.pop(struct.unpack_from("<I", body)[0], None)

    def _registry_event(self, opcode, body):
        if opcode == 0:  # global
            name, length = struct.unpack_from("<II", body)
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
            self.globals.setdefault(interface, (name, version))

    def _bind(self, interface, version, handler=None):
        name, _ = self.globals[interface]
        oid = self._new(handler)
        self._send(self.registry, 0, struct.pack("<I", name) + _string(interface)
                   + struct.pack("<II", version, oid))
        return oid

    def _shared_file(self, data_or_size):
        fd = os.memfd_create("mj-wayland-test")
        if isinstance(data_or_size, int):
            os.ftruncate(fd, data_or_size)
        else:
            os.write(fd, data_or_size)
        return fd


class ScreenCopy(Client):
    def __init__(self, runtime_dir, display):
        super().__init__(runtime_dir, display, ("wl_shm", "zwlr_screencopy_manager_v1", "wl_output"))
        self.shm = self._bind("wl_shm", 1)
        self.manager = self._bind("zwlr_screencopy_manager_v1", 1)
        self.output = self._bind("wl_output", 1)
        self._roundtrip()

    def grab(self, rect):
        """The region (x, y, width, height) of the output as it shows in the next frame."""
        x, y, w, h = rect
        state = {}

        def frame_event(opcode, body):
            if opcode == 0:  # buffer: format, width, height, stride
                state["buffer"] = struct.unpack_from("<IIII", body)
            elif opcode == 1:  # flags
                state["flags"] = struct.unpack_from("<I", body)[0]
            elif opcode == 2:  # ready: when the frame was shown, on the monotonic clock
                hi, lo, nsec = struct.unpack_from("<III", body)
                state["ready"] = ((hi << 32) | lo) + nsec / 1e9
            elif opcode == 3:  # failed
                state["failed"] = True
        frame = self._new(frame_event)
        self._send(self.manager, 1, struct.pack("<IiIiiii", frame, 0, self.output, x, y, w, h))
        while "buffer" not in state and "failed" not in state:
            self._dispatch_one()
        if "failed" in state:
            raise TestFailure(f"the compositor could not copy {rect}")
        fmt, bw, bh, stride = state["buffer"]
        if fmt not in _ORDER:
            raise TestFailure(f"the compositor offers pixel format {fmt:#x}")
        size = stride * bh
        fd = self._shared_file(size)
        try:
            pool = self._new(None)
            self._send(self.shm, 0, struct.pack("<Ii", pool, size), fds=(fd,))  # create_pool
            buffer = self._new(None)
            self._send(pool, 0, struct.pack("<IiiiiI", buffer, 0, bw, bh, stride, fmt))
            self._send(frame, 0, struct.pack("<I", buffer))  # copy
            while "ready" not in state and "failed" not in state:
                self._dispatch_one()
            if "failed" in state:
                raise TestFailure(f"the compositor failed to copy {rect}")
            with mmap.mmap(fd, size, mmap.MAP_SHARED, mmap.PROT_READ) as m:
                raw = bytes(m)
            self._send(frame, 1)   # zwlr_screencopy_frame_v1.destroy
            self._send(buffer, 0)  # wl_buffer.destroy
            self._send(pool, 1)    # wl_shm_pool.destroy
        finally:
            os.close(fd)
        picture = _to_image(raw, bw, bh, stride, _ORDER[fmt], state.get("flags", 0) & _Y_INVERT)
        picture.shown_at = state["ready"]
        return picture


def _to_image(raw, w, h, stride, order, flipped):
    rows = [raw[y * stride:y * stride + w * 4] for y in range(h)]
    if flipped:
        rows.reverse()
    packed = b"".join(rows)
    out = bytearray(w * h * 3)
    for i, channel in enumerate("RGB"):
        out[i::3] = packed[order.index(channel)::4]
    return Image(w, h, out)


# The keys the tests press, in a keymap of their own; the modifiers' keys set their modifier
# as on a real keyboard (the compositor works the state out from the "complete" rules).
_KEYS = ["Right", "Left", "Up", "Down", "space", "Tab", "Return", "Escape", "F4",
         "Shift_L", "Control_L", "Alt_L", "a"]
_KEYMAP = ("xkb_keymap {\n"
           "xkb_keycodes \"mj\" { minimum = 8; maximum = 255;\n"
           + "".join(f"<K{i}> = {i + 9};\n" for i in range(len(_KEYS)))
           + "};\n"
           + 'xkb_types "mj" { include "complete" };\n'
           'xkb_compatibility "mj" { include "complete" };\n'
           'xkb_symbols "mj" {\n'
           + "".join(f"key <K{i}> {{[{k}]}};\n" for i, k in enumerate(_KEYS))
           + "".join(f"modifier_map {m} {{ <K{_KEYS.index(k)}> }};\n"
                     for m, k in (("Shift", "Shift_L"), ("Control", "Control_L"),
                                  ("Mod1", "Alt_L")))
           + "};\n};\n").encode() + b"\0"
_XKB_V1 = 1
_PRESSED, _RELEASED = 1, 0


class Keyboard(Client):
    """One keyboard on the compositor's seat for the whole test."""

    def __init__(self, runtime_dir, display):
        super().__init__(runtime_dir, display, ("wl_seat", "zwp_virtual_keyboard_manager_v1"))
        seat = self._bind("wl_seat", 1)
        manager = self._bind("zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self._new(None)
        self._send(manager, 0, struct.pack("<II", seat, self.keyboard))
        fd = self._shared_file(_KEYMAP)
        try:
            self._send(self.keyboard, 0, struct.pack("<II", _XKB_V1, len(_KEYMAP)), fds=(fd,))
        finally:
            os.close(fd)
        self._roundtrip()

    def key(self, keysym, state):
        if keysym not in _KEYS:
            raise TestFailure(f"the test keyboard has no key {keysym}")
        stamp = int(time.monotonic() * 1000) & 0xFFFFFFFF
        self._send(self.keyboard, 1, struct.pack("<III", stamp, _KEYS.index(keysym) + 1, state))

    def press(self, keysym):
        self.key(keysym, _PRESSED)

    def release(self, keysym):
        self.key(keysym, _RELEASED)

    def sync(self):
        """Returns once the compositor has handled every key sent before."""
        self._roundtrip()
