#!/usr/bin/python3
"""Reads an image file with Pillow, as a reader independent of ours.

    read_image.py IN OUT rgb      OUT: "W H\n" and the RGB bytes, top row first
    read_image.py IN OUT indices  OUT: "W H\n" and the palette indices (GIF)

A file that Pillow rejects ends with status 1 and the reason on stderr.
"""
import sys

from PIL import Image


def main():
    path, out, mode = sys.argv[1], sys.argv[2], sys.argv[3]
    try:
        image = Image.open(path)
        image.load()
    except Exception as error:  # any refusal of the file
        sys.stderr.write("%s: %s\n" % (path, error))
        return 1
    if mode == "indices":
        if image.mode != "P":
            sys.stderr.write("%s: not a palette image (%s)\n" % (path, image.mode))
            return 1
        data = image.tobytes()
    else:
        data = image.convert("RGB").tobytes()
    with open(out, "wb") as f:
        f.write(b"%d %d\n" % image.size)
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
