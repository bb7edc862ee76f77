#!/usr/bin/env bash
# Screenshots of the real standalone window: every skin at 50, 100 and 200 % zoom, every tab shown,
# as PNG files below the output folder (build/screenshots by default). The program runs with a home
# folder of its own, so that nothing reaches the user's settings. Needs xvfb-run, xdotool and
# ImageMagick's import and convert. Usage: scripts/screenshots.sh [build-dir] [output-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/screenshots}"
app="$build/Quillmoth2_artefacts/Release/Standalone/Quillmoth2"
mkdir -p "$out"
if [ -z "${QUOX_SCREENSHOTS_INNER:-}" ]; then
    # 200 % zoom is 2840x1640: the virtual screen is larger, so the window's maximum allows it.
    QUOX_SCREENSHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 3000x1800x24" bash "$0" "$build" "$out"
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/Quillmoth2"
skins=(Classic IceCubes BloodTech Dark)
tabs=(wteditor filter lfomsegenv matrix fx arp preset)
# A point on the first tab, in the window: the tab bar's column scales with the window, the tabs'
# lengths follow their captions (and so the skin's font). A click there shows the first tab, each
# wheel step down over the tab bar the next one.
tabX=542
declare -A tabY=([50]=79 [100]=128 [200]=226)
for skin in 0 1 2 3; do
    for zoom in 50 100 200; do
        width=$((1420 * zoom / 100))
        height=$((820 * zoom / 100))
        cat > "$home/.config/Quillmoth2/QUOXquillmothSettings.xml" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<QUOXQuillmothSettingsV1.000>
  <Settings PluginWidth="$width" PluginHeight="$height" Skin="$skin"/>
</QUOXQuillmothSettingsV1.000>
SETTINGS
        HOME="$home" "$app" > "$out/standalone-$skin-$zoom.log" 2>&1 &
        pid=$!
        window=""
        for _ in $(seq 50); do
            window="$(xdotool search --name '^Quillmoth2$' 2>/dev/null | head -1 || true)"
            [ -n "$window" ] && break
            sleep 0.2
        done
        if [ -z "$window" ]; then
            echo "no window for skin $skin at $zoom %" >&2
            kill "$pid"; wait "$pid" || true
            continue
        fi
        sleep 4
        eval "$(xdotool getwindowgeometry --shell "$window")"
        # The editor fills the window below its title bar, inside a border as wide as the sides'.
        editorX=$((X + (WIDTH - width) / 2))
        for i in "${!tabs[@]}"; do
            xdotool mousemove $((editorX + tabX * zoom / 100)) $((Y + tabY[$zoom]))
            if [ "$i" -eq 0 ]; then xdotool click 1; else xdotool click 5; fi
            xdotool mousemove $((X + WIDTH - 2)) $((Y + HEIGHT + 2))
            sleep 1.2
            import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
                "$out/${skins[$skin]}-$zoom-$i-${tabs[$i]}.png"
        done
        kill "$pid"
        wait "$pid" || true
    done
done
echo "screenshots in $out"
