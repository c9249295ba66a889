#!/usr/bin/python3
"""Gives a display face's digit one a flag.

Hyperion draws the digit one as a plain bar, the same as its lower-case l, and in the game's
fixed-width text cells a score such as 6120 reads as "6I20". This writes a copy of the face
whose one is a stem with a slanted flag at its top left, drawn with the face's own stroke and
height, so that every digit reads at a glance.

usage: flag_the_one.py SOURCE.ttf TARGET.ttf
"""
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont


def flagged_one(stem, height):
    """Stem `stem` units wide and `height` tall, with the flag the width of the stem to its left."""
    pen = TTGlyphPen(None)
    flag_top = height - stem
    flag_low = flag_top - stem / 2
    # One outline, clockwise (y up): up the flag's outer edge, over the top, down the stem's right,
    # along the foot, up the stem's left and down the flag's inner edge.
    pen.moveTo((0, flag_low))
    pen.lineTo((0, flag_top))
    pen.lineTo((stem, height))
    pen.lineTo((2 * stem, height))
    pen.lineTo((2 * stem, 0))
    pen.lineTo((stem, 0))
    pen.lineTo((stem, height - stem / 2))
    pen.closePath()
    return pen.glyph()


def main(source, target):
    font = TTFont(source)
    glyphs = font["glyf"]
    name = font.getBestCmap()[ord("1")]
    old = glyphs[name]
    stem = old.xMax - old.xMin
    height = old.yMax - old.yMin
    glyph = flagged_one(stem, height)
    glyphs[name] = glyph
    glyph.recalcBounds(glyphs)
    advance, side = font["hmtx"][name]
    font["hmtx"][name] = (glyph.xMax + advance - old.xMax, side)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
