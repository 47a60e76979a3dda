#!/usr/bin/env python3
"""Prints, for each XML file named on the command line, one line with the tree that
xml.etree.ElementTree reads from it, in the canonical form of the XML tests' own dump:
E(name A(attr,value)... T(text) children... L(tail)), bytes outside '!'..'~' and the
characters ( ) , \\ written as \\xHH. A file that etree cannot read prints "ERROR"."""

import sys
import xml.etree.ElementTree as ET


def escape(text):
    out = []
    for b in (text or "").encode("utf-8"):
        if b < 0x21 or b > 0x7E or chr(b) in "(),\\":
            out.append("\\x%02X" % b)
        else:
            out.append(chr(b))
    return "".join(out)


def dump(element, is_root):
    parts = ["E(" + escape(element.tag)]
    for name, value in element.attrib.items():
        parts.append(" A(" + escape(name) + "," + escape(value) + ")")
    parts.append(" T(" + escape(element.text) + ")")
    for child in element:
        parts.append(" " + dump(child, False))
    parts.append(" L(" + ("" if is_root else escape(element.tail)) + "))")
    return "".join(parts)


def main():
    for path in sys.argv[1:]:
        try:
            root = ET.parse(path).getroot()
            print(dump(root, True))
        except ET.ParseError:
            print("ERROR")


if __name__ == "__main__":
    main()
