#!/usr/bin/env bash
# Renders the compiled-in pictures from their SVG sources (icons/src/, thumbnails/src/) into the
# PNG files that the resource collections hold, at the exact sizes and colour kinds that the
# widgets rely on. Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
#
#   resources/render.sh                    regenerate every PNG
#   resources/render.sh --preview OUT.png  also lay every icon out on the panel colour, once at
#                                          its own size and once doubled, for a look at them
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

preview=
if [ "${1:-}" = "--preview" ]; then
    preview=${2:?"--preview needs an output file"}
fi

# Time chunks would make every run produce different bytes.
png_options=(-strip -define "png:exclude-chunks=date,time")
panel=#474747

# render SOURCE SIZE KIND OUTPUT: KIND is rgba (with alpha) or rgb (opaque, alpha removed).
render()
{
    local source=$1 size=$2 kind=$3 output=$4
    rsvg-convert -w "$size" -h "$size" -f png -o "$work/raw.png" "$source"
    if [ "$kind" = rgb ]; then
        convert "$work/raw.png" -background "$panel" -alpha remove -alpha off \
            -gravity center -extent "${size}x${size}" "${png_options[@]}" "PNG24:$output"
    else
        convert "$work/raw.png" -background none \
            -gravity center -extent "${size}x${size}" "${png_options[@]}" "PNG32:$output"
    fi
}

# badge BASE COLOUR SIZE OUTPUT: a menu icon with a badge dot at its top right corner, cleared
# from the glyph by a ring of transparency.
badge()
{
    local base=$1 colour=$2 size=$3 output=$4
    rsvg-convert -w "$size" -h "$size" -f png -o "$work/base.png" "$here/icons/src/$base.svg"
    rsvg-convert -w "$size" -h "$size" -f png -o "$work/cutout.png" "$here/icons/src/badge-cutout.svg"
    rsvg-convert -w "$size" -h "$size" -f png -o "$work/dot.png" "$here/icons/src/badge-$colour.svg"
    convert "$work/base.png" "$work/cutout.png" -compose DstOut -composite \
        "$work/dot.png" -compose Over -composite "${png_options[@]}" "PNG32:$output"
}

icons=$here/icons
menu_icons=(home info help appl pref refresh)
# Each badged icon: its name, the icon that it marks, the colour of its dot.
badged_icons=(
    "newsweb_update_yellow info yellow"
    "howtoweb_update_yellow help yellow"
    "appl_update_yellow appl yellow"
    "appl_update_red appl red"
)
row_icons=(pin nopin checked nocheck)
arrow_icons=(icon_8_mini_arrow_d_g icon_8_mini_arrow_d_g_l)

# Each small icon also comes at twice its size as "<name>@2x.png", which Qt takes instead on a
# screen scaled above 1, so that the icons stay sharp there. The brand image is large enough.
render_both() {
    local name=$1 size=$2
    render "$icons/src/$name.svg" "$size" rgba "$icons/$name.png"
    render "$icons/src/$name.svg" $((size * 2)) rgba "$icons/$name@2x.png"
}

render "$icons/src/zarmot.svg" 256 rgb "$icons/zarmot.png"
for name in "${menu_icons[@]}"; do
    render_both "$name" 36
done
badged_names=()
for entry in "${badged_icons[@]}"; do
    read -r name base colour <<<"$entry"
    badge "$base" "$colour" 36 "$icons/$name.png"
    badge "$base" "$colour" 72 "$icons/$name@2x.png"
    badged_names+=("$name")
done
for name in "${row_icons[@]}"; do
    render_both "$name" 25
done
for name in "${arrow_icons[@]}"; do
    render_both "$name" 8
done
render "$here/thumbnails/src/default.svg" 256 rgba "$here/thumbnails/default.png"

if [ -z "$preview" ]; then
    exit 0
fi

# One row per size group; each row shows the icons as they are, then doubled without smoothing
# so that single pixels can be judged, all flattened onto the panel colour.
row()
{
    local output=$1
    shift
    local tiles=("$@")
    local file
    for file in "$@"; do
        tiles+=("(" "$file" -filter point -resize 200% ")")
    done
    convert -background "$panel" "${tiles[@]}" -alpha remove -alpha off -bordercolor "$panel" \
        -border 6 -gravity center +append "$output"
}

pngs()
{
    local name
    for name in "$@"; do
        printf '%s\n' "$icons/$name.png"
    done
}

mapfile -t menu_row < <(pngs "${menu_icons[@]}" "${badged_names[@]}")
mapfile -t small_row < <(pngs "${row_icons[@]}" "${arrow_icons[@]}")
row "$work/row1.png" "${menu_row[@]}"
row "$work/row2.png" "${small_row[@]}"
convert "$icons/zarmot.png" -resize 60x60 "$work/brand60.png"
row "$work/row3.png" "$work/brand60.png" "$here/thumbnails/default.png"
convert -background "$panel" "$work"/row{1,2,3}.png -gravity west -append "$preview"
