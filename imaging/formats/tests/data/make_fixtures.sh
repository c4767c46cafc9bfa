#!/bin/sh
# Makes the image fixtures of the tests with independent tools (Debian's
# libtiff-tools, ImageMagick and netpbm) from raw samples of a fixed
# pattern.  Run in this folder; the files are checked in.
set -eu
W=7 H=5
python3 - <<'PY'
W, H = 7, 5
def sample(x, y, c, scale):
    return (x * 37 + y * 53 + c * 91 + (x * y * 7)) % 256 * scale + (x + c) % scale
for name, channels in (("pattern.rgb", 3), ("pattern.cmyk", 4), ("pattern.gray", 1)):
    open(name, "wb").write(bytes(sample(x, y, c, 1) for y in range(H) for x in range(W) for c in range(channels)))
# 16-bit samples, most significant byte first as ImageMagick reads them.
data = bytearray()
for y in range(H):
    for x in range(W):
        for c in range(3):
            v = sample(x, y, c, 251)
            data += bytes((v >> 8, v & 255))
open("pattern16.rgb", "wb").write(bytes(data))
PY
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -define tiff:rows-per-strip=2 base-rgb8.tif
convert -size ${W}x${H} -depth 8 cmyk:pattern.cmyk -define tiff:rows-per-strip=2 base-cmyk8.tif
convert -size ${W}x${H} -depth 8 gray:pattern.gray -define tiff:rows-per-strip=2 base-gray8.tif
convert -size ${W}x${H} -depth 16 -endian MSB rgb:pattern16.rgb -define tiff:rows-per-strip=2 base-rgb16.tif
for base in rgb8 cmyk8 gray8 rgb16; do
  tiffcp -c none -r 2 base-$base.tif $base-none.tif
  tiffcp -c lzw -r 2 base-$base.tif $base-lzw.tif
  tiffcp -c lzw:2 -r 2 base-$base.tif $base-lzw-predictor.tif
  tiffcp -c packbits -r 2 base-$base.tif $base-packbits.tif
  tiffcp -B -c lzw:2 -r 3 base-$base.tif $base-lzw-predictor-mm.tif
  tiffcp -B -c none -r 3 base-$base.tif $base-none-mm.tif
done
rm -f base-*.tif
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb PNG24:rgb.png
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -interlace PNG PNG24:rgb-interlaced.png
convert -size ${W}x${H} -depth 16 -endian MSB rgb:pattern16.rgb rgb16.png
convert -size ${W}x${H} -depth 8 gray:pattern.gray gray.png
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -type palette PNG8:palette.png
# A palette with a transparent entry: expanding it gives an alpha channel.
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb pnm:- | pnmtopng -transparent =rgb:00/5b/b6 > palette-transparent.png
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb BMP3:rgb.bmp
convert -size ${W}x${H} -depth 8 gray:pattern.gray -type palette -compress None BMP3:palette.bmp
convert -size ${W}x${H} -depth 8 gray:pattern.gray -type palette -compress RLE BMP3:rle.bmp
# Files carrying an ICC profile (of icc-profiles-free) in a TIFF tag and a PNG chunk.
PROFILE=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -profile $PROFILE rgb-profile.tif
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -profile $PROFILE PNG24:rgb-profile.png
# Three grey pixels 0x20, 0x80 and 0xFF in an 8-bit grey PNG.
printf '\040\200\377' | convert -size 3x1 -depth 8 gray:- -define png:color-type=0 -define png:bit-depth=8 PNG:grey-20.png
# JPEG files: grey by cjpeg (no density unit); by ImageMagick RGB with an
# embedded profile at 300 dots per centimetre and CMYK at 72 dots per inch.
printf 'P5\n%d %d\n255\n' $W $H | cat - pattern.gray > pattern.pgm
cjpeg -grayscale -quality 100 pattern.pgm > gray.jpg
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -profile /usr/share/color/icc/sRGB.icc \
  -units PixelsPerCentimeter -density 300 -quality 95 rgb-profile.jpg
convert -size ${W}x${H} -depth 8 cmyk:pattern.cmyk -units PixelsPerInch -density 72 -quality 100 cmyk.jpg
rm -f pattern.pgm
# A progressive JPEG of several block rows, whose scans come one after another.
convert -size 64x48 gradient:red-blue -interlace JPEG -quality 90 rgb-progressive.jpg
# The pattern as blocks of 96 x 96 pixels (whole blocks of the JPEG coding),
# so that any pixel of a block is the pattern's pixel: reduced reads of
# 672 x 480 to 7 x 5 give the pattern back whichever pixel of a block they
# keep.  PNG plain and interlaced, baseline and progressive JPEG, and a TIFF
# compressed with deflate (a compression the reader does not take).
convert -size ${W}x${H} -depth 8 rgb:pattern.rgb -sample 9600% blocks.ppm
convert blocks.ppm PNG24:blocks.png
convert blocks.ppm -interlace PNG PNG24:blocks-interlaced.png
cjpeg -quality 100 -sample 1x1 blocks.ppm > blocks.jpg
cjpeg -quality 100 -sample 1x1 -progressive blocks.ppm > blocks-progressive.jpg
convert blocks.ppm -compress Zip blocks-deflate.tif
rm -f blocks.ppm
# Pixels that tell their own place: red 4 x the column, green 5 x the row,
# blue a mix of both, in a picture of odd size whose passes, interlaced,
# all hold pixels; so a reduced read shows which pixel it kept.
python3 - <<'PY'
W, H = 61, 43
open("coords.rgb", "wb").write(bytes(v for y in range(H) for x in range(W)
                                     for v in (x * 4, y * 5, (x * 37 + y * 11) % 256)))
PY
convert -size 61x43 -depth 8 rgb:coords.rgb PNG24:coords.png
convert -size 61x43 -depth 8 rgb:coords.rgb -interlace PNG PNG24:coords-interlaced.png
# Pictures that deflate packs far beyond their expanded size's reach: an
# A4 page at 600 dpi of 1-bit line art (the rule is page_ink in
# image_readers_test.cpp), plain and interlaced; a flat 4000 x 4000 palette
# picture; and the same palette picture made by hand with zlib at its best
# ratio, nothing else in the file but the chunks it needs.
python3 - <<'PY'
W, H = 4960, 7016
def black(x, y):
    if x < 300 or x >= W - 300 or y < 300 or y >= H - 300: return False
    if x < 308 or x >= W - 308 or y < 308 or y >= H - 308: return True
    line, inline = divmod(y - 400, 90)
    if y < 400 or not 20 <= inline < 62 or x < 400 or x >= W - 400: return False
    glyph, within = divmod(x - 400, 36)
    return within < 28 and (glyph * 7 + line * 13) % 11 != 0 and (glyph + line) % 5 != 4
rows = bytearray()
for y in range(H):
    bits = 0
    for x in range(W):
        bits = bits << 1 | black(x, y)
        if x % 8 == 7:
            rows.append(bits)
            bits = 0
open("page.pbm", "wb").write(b"P4\n%d %d\n" % (W, H) + bytes(rows))
PY
convert page.pbm PNG:page.png
convert page.pbm -interlace PNG PNG:page-interlaced.png
rm -f page.pbm
convert -size 4000x4000 xc:'#3366cc' -type palette PNG8:flat-palette.png
python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
W, H = 4000, 4000
rows = bytes(H * (W + 1))  # filter 0, palette index 0
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 3, 0, 0, 0))
png += chunk(b"PLTE", bytes((0x33, 0x66, 0xCC))) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
open("flat-zlib.png", "wb").write(png)
PY
