"""Compares two folders of release files byte for byte, and names each file that differs
with the first byte where it does. Inside a Debian package and a tar archive it goes on to
the members that differ: their names, headers (time, owner, mode) and first differing byte,
or the order they come in.

    /usr/bin/python3 tests/build/compare.py FOLDER-A FOLDER-B
"""

import io
import os
import sys
import tarfile

HEADER_FIELDS = ("type", "mode", "uid", "gid", "uname", "gname", "mtime", "linkname")


def first_difference(a, b):
    """The offset of the first byte where a and b differ, or None when they are the same."""
    if a == b:
        return None
    for at, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return at
    return min(len(a), len(b))


def _differs(name, a, b, at):
    return "%s: differs from byte %d (%d and %d bytes)" % (name, at, len(a), len(b))


def ar_members(data):
    """The members of an ar archive (a Debian package) as (name, header, bytes), in order."""
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    members, at = [], 8
    while at < len(data):
        header = data[at:at + 60]
        size = int(header[48:58])
        members.append((header[:16].decode().strip().rstrip("/"), header,
                        data[at + 60:at + 60 + size]))
        at += 60 + size + (size % 2)
    return members


def tar_members(data):
    """The members of a (compressed) tar archive as (name, header fields, bytes), in order."""
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        return [(m.name, {f: getattr(m, f) for f in HEADER_FIELDS},
                 tar.extractfile(m).read() if m.isfile() else b"") for m in tar]


def _compare_members(name, a, b, members):
    found = []
    try:
        ours, theirs = members(a), members(b)
    except (ValueError, tarfile.TarError):
        return found
    if [m[0] for m in ours] != [m[0] for m in theirs]:
        found.append("%s: the members differ or come in another order: %s and %s"
                     % (name, [m[0] for m in ours], [m[0] for m in theirs]))
    other = {m[0]: m for m in theirs}
    for member, header, data in ours:
        if member not in other:
            continue
        _, their_header, their_data = other[member]
        path = "%s/%s" % (name, member)
        if header != their_header:
            found.append("%s: header differs: %r and %r" % (path, header, their_header))
        at = first_difference(data, their_data)
        if at is not None:
            found.append(_differs(path, data, their_data, at))
            found += _inner(path, data, their_data)
    return found


def _inner(name, a, b):
    """What differs inside two versions of an archive called name."""
    base = os.path.basename(name)
    if base.endswith(".deb"):
        return _compare_members(name, a, b, ar_members)
    if ".tar" in base:
        return _compare_members(name, a, b, tar_members)
    return []


def differences(folder_a, folder_b):
    """One line for each file of the two folders that is not the same in both."""
    found = []
    names_a, names_b = set(os.listdir(folder_a)), set(os.listdir(folder_b))
    for name in sorted(names_a | names_b):
        if name not in names_b or name not in names_a:
            found.append("%s: only in %s" % (name, folder_a if name in names_a else folder_b))
            continue
        with open(os.path.join(folder_a, name), "rb") as f:
            a = f.read()
        with open(os.path.join(folder_b, name), "rb") as f:
            b = f.read()
        at = first_difference(a, b)
        if at is not None:
            found.append(_differs(name, a, b, at))
            found += _inner(name, a, b)
    return found


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    lines = differences(sys.argv[1], sys.argv[2])
    print("\n".join(lines) or "the same")
    sys.exit(1 if lines else 0)
