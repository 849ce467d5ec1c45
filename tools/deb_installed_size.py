#!/usr/bin/env python3
"""Sets a .deb's Installed-Size as dpkg-gencontrol counts it, in place.

CMake 3.25's CPack adds up the sizes the file system reports for the staged files and
folders, and a folder's size is the file system's own business (4096 bytes on ext4, a few
dozen on tmpfs): the same package built in another folder would say another size. Here each
file of data.tar counts its size in KiB rounded up, and every other entry (a folder) one KiB,
as dpkg-gencontrol has it. Only the control file's Installed-Size line changes; the control
archive is written again (GNU tar, as CPack writes it) with its members' names, modes, owners and times as they were, the
ar archive with its members' headers as they were but the new size, and data.tar untouched.

    deb_installed_size.py PACKAGE.deb
"""
import gzip
import io
import re
import sys
import tarfile

AR_MAGIC = b"!<arch>\n"


def read_ar(data):
    if not data.startswith(AR_MAGIC):
        raise SystemExit("deb_installed_size: not an ar archive")
    members, offset = [], len(AR_MAGIC)
    while offset < len(data):
        header = data[offset:offset + 60]
        size = int(header[48:58])
        body = data[offset + 60:offset + 60 + size]
        members.append((header, body))
        offset += 60 + size + (size & 1)
    return members


def write_ar(members):
    out = bytearray(AR_MAGIC)
    for header, body in members:
        out += header[:48] + b"%-10d" % len(body) + header[58:]
        out += body
        if len(body) & 1:
            out += b"\n"
    return bytes(out)


def open_tar(name, body):
    if name.endswith(".gz"):
        body = gzip.decompress(body)
    elif not name.endswith(".tar"):
        raise SystemExit(f"deb_installed_size: cannot read {name} (gzip or none only)")
    return tarfile.open(fileobj=io.BytesIO(body), mode="r:")


def installed_size(data_tar):
    kib = 0
    for entry in data_tar.getmembers():
        if entry.isreg():
            kib += (entry.size + 1023) // 1024
        elif entry.issym():
            kib += (len(entry.linkname) + 1023) // 1024
        elif not entry.islnk():
            kib += 1
    return kib


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    path = sys.argv[1]
    with open(path, "rb") as f:
        members = read_ar(f.read())
    names = [header[:16].decode().rstrip(" /") for header, _ in members]
    data_name = next(n for n in names if n.startswith("data.tar"))
    control_at = names.index("control.tar.gz")
    size = installed_size(open_tar(data_name, members[names.index(data_name)][1]))

    old = open_tar("control.tar.gz", members[control_at][1])
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w:", format=tarfile.GNU_FORMAT) as new:
        for entry in old.getmembers():
            body = old.extractfile(entry).read() if entry.isreg() else None
            if entry.name in ("./control", "control"):
                text, count = re.subn(rb"(?m)^Installed-Size: [0-9]+$",
                                      b"Installed-Size: %d" % size, body)
                if count != 1:
                    raise SystemExit("deb_installed_size: no Installed-Size in control")
                body = text
                entry.size = len(body)
            new.addfile(entry, io.BytesIO(body) if body is not None else None)
    compressed = gzip.compress(out.getvalue(), compresslevel=9, mtime=0)
    members[control_at] = (members[control_at][0], compressed)
    with open(path, "wb") as f:
        f.write(write_ar(members))


if __name__ == "__main__":
    main()
