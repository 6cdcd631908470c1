#!/usr/bin/env bash
# orbell-print against a peer print path on the same 1 m x 24 mm 1-bit picture at 360 dpi: Debian's
# cups and cups-filters packages, unpacked beside the benchmark (no daemon started), their image-to-raster
# filter piped into their label-printer filter with a small PPD for a 24 mm label printer at 360 dpi.
# For comparison only. Builds the release tree, then prints the medians and the ratios.
#   bench/print/peer_cups.sh [RUNS]      (default 11; at least 10)
set -euo pipefail
cd "$(dirname "$0")/../.."

runs=${1:-11}
build=build/release
peer=$build/peer
root=$peer/root

if [ ! -x "$root/usr/lib/cups/filter/imagetoraster" ] || [ ! -x "$root/usr/lib/cups/filter/rastertolabel" ]; then
  echo "== fetching the peer packages into $peer"
  mkdir -p "$peer/debs"
  packages="cups cups-filters libcupsfilters1 libcupsimage2 libcups2 libexif12"
  (cd "$peer/debs" && { apt-get download $packages || { apt-get update && apt-get download $packages; }; })
  for deb in "$peer"/debs/*.deb; do dpkg -x "$deb" "$root"; done
fi
libs=$(realpath "$root/usr/lib/x86_64-linux-gnu")
for filter in imagetoraster rastertolabel; do
  if LD_LIBRARY_PATH=$libs ldd "$root/usr/lib/cups/filter/$filter" | grep -q "not found"; then
    echo "peer_cups: $filter misses libraries:" >&2
    LD_LIBRARY_PATH=$libs ldd "$root/usr/lib/cups/filter/$filter" | grep "not found" >&2
    exit 1
  fi
done

echo "== building the release tree"
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target orbell-print bench_peer_cups >/dev/null

work=$(realpath "$peer")/run
rm -rf "$work"
mkdir -p "$work"
# A label printer for 24 mm tape at 360 dpi, 1000 mm long, its printable width that of model B's 24 mm
# tape (2.9 mm and 3.0 mm edges); the label filter's first protocol, one bit per dot.
cat >"$work/label24.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "LABEL24.PPD"
*Manufacturer: "Bench"
*Product: "(Bench 24 mm label printer)"
*ModelName: "Bench 24 mm label printer"
*ShortNickName: "Bench 24 mm label printer"
*NickName: "Bench 24 mm label printer, 360 dpi"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsModelNumber: 0
*cupsManualCopies: True
*cupsFilter: "application/vnd.cups-raster 50 rastertolabel"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: w68h2835
*PageSize w68h2835/24 x 1000 mm: "<</PageSize[68.03 2834.65]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: w68h2835
*PageRegion w68h2835/24 x 1000 mm: "<</PageSize[68.03 2834.65]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: w68h2835
*ImageableArea w68h2835/24 x 1000 mm: "8.22 0 59.53 2834.65"
*DefaultPaperDimension: w68h2835
*PaperDimension w68h2835/24 x 1000 mm: "68.03 2834.65"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 10 AnySetup *Resolution
*DefaultResolution: 360dpi
*Resolution 360dpi/360 DPI: "<</HWResolution[360 360]/cupsBitsPerColor 1/cupsColorOrder 0/cupsColorSpace 3>>setpagedevice"
*CloseUI: *Resolution
PPD

filters=$(realpath "$root/usr/lib/cups/filter")
"$build/bin/bench_peer_cups" "$(realpath "$build/bin/orbell-print")" "$work/machine" "$work" \
  "$filters/imagetoraster" "$filters/rastertolabel" "$work/label24.ppd" "$libs" "$runs"
