#!/usr/bin/env bash
# Draws the program's pictures with ImageMagick: the splash, the tip
# pictures and the tool-bar buttons. The PNGs are committed; run this only
# to change them.
set -euo pipefail
cd "$(dirname "$0")"
F=DejaVu-Sans
FB=DejaVu-Sans-Bold

# Splash, 400 × 300: a woven pattern of coloured threads with the title.
convert -size 400x300 gradient:'#1d2b64'-'#f8cdda' \
  \( -size 400x300 xc:none -stroke '#ffffff40' -strokewidth 3 \
     -draw "line 0,40 400,10" -draw "line 0,90 400,60" -draw "line 0,140 400,110" -draw "line 0,190 400,160" \
     -draw "line 0,240 400,210" -draw "line 0,290 400,260" \
     -stroke '#ffd16680' -draw "line 40,0 10,300" -draw "line 110,0 80,300" -draw "line 180,0 150,300" \
     -draw "line 250,0 220,300" -draw "line 320,0 290,300" -draw "line 390,0 360,300" \) -composite \
  -fill '#ff8c42' -stroke '#00000060' -strokewidth 1 -draw "circle 300,80 335,80" \
  -fill '#2ec4b6' -draw "rectangle 40,190 110,260" \
  -fill '#e71d36' -draw "polygon 330,260 370,190 390,260" \
  -stroke none -fill white -font $FB -pointsize 44 -gravity center -annotate +0-20 'Mutagram 7' \
  -font $F -pointsize 16 -annotate +0+28 'image ideas from your pictures' \
  -pointsize 11 -gravity south -annotate +0+10 'Weftgen6' \
  splash.png

# Tip pictures (the tip table names them by number), 16 colours.
tip() { # file, width, height, background, drawing...
  local file=$1 w=$2 h=$3 bg=$4; shift 4
  convert -size ${w}x${h} xc:"$bg" "$@" -colors 16 PNG8:"$file"
}
tip tip237.png 100 44 '#fff8e1' -fill '#1d2b64' -font $FB -pointsize 22 -annotate +8+30 'F7' \
  -fill '#ff8c42' -draw "circle 75,22 88,22"
tip tip238.png 96 44 '#e3f2fd' -fill '#1d2b64' -font $FB -pointsize 18 -annotate +8+28 '60 s' \
  -stroke '#1d2b64' -fill none -strokewidth 2 -draw "circle 76,22 90,22" -draw "line 76,22 76,12"
tip tip239.png 70 44 '#fce4ec' -fill '#880e4f' -font $FB -pointsize 36 -annotate +12+38 '"' \
  -annotate +38+38 '"'
tip tip240.png 110 44 '#e8f5e9' -fill '#1b5e20' -font $FB -pointsize 20 -annotate +6+29 'F11' \
  -stroke '#1b5e20' -fill none -strokewidth 3 -draw "ellipse 80,22 22,16 0,360"
tip tip246.png 100 44 '#fff3e0' -fill '#e65100' -font $FB -pointsize 22 -annotate +8+30 'F8' \
  -draw "rectangle 60,10 70,34" -draw "rectangle 76,16 86,34"
tip tip247.png 120 44 '#ede7f6' -fill '#4527a0' -font $FB -pointsize 20 -annotate +6+29 'F10' \
  -fill none -stroke '#4527a0' -strokewidth 2 -draw "rectangle 62,8 84,30" -draw "rectangle 74,16 96,38"
tip tip249.png 110 44 '#e0f7fa' -fill '#006064' -font $FB -pointsize 30 -annotate +14+34 '+' -annotate +64+34 '-'
tip tip250.png 136 44 '#f1f8e9' -fill '#33691e' -font $FB -pointsize 18 -annotate +6+28 'Ctrl-W' \
  -fill none -stroke '#33691e' -strokewidth 2 -draw "rectangle 90,8 126,36"
tip tip251.png 100 48 '#fffde7' -fill '#f57f17' -font $FB -pointsize 30 -annotate +36+36 'v'
tip tip252.png 100 44 '#eceff1' -fill '#37474f' -font $F -pointsize 14 -annotate +8+27 'have a look'

# Tool-bar buttons, 22 × 22, one per command.
button() { # file, drawing...
  local file=$1; shift
  convert -size 22x22 xc:none "$@" PNG32:"tb_$file.png"
}
label() { # file, text, colour
  button "$1" -fill "$3" -font $FB -pointsize 9 -gravity center -annotate +0+0 "$2"
}
button open -fill '#f4c542' -stroke '#8a6d0b' -draw "polygon 2,7 8,7 10,9 19,9 19,19 2,19"
button save -fill '#4a6fa5' -stroke '#1d2b64' -draw "rectangle 3,3 18,18" -fill white -stroke none \
  -draw "rectangle 6,4 15,9" -fill '#cccccc' -draw "rectangle 6,13 15,18"
button print -fill '#dddddd' -stroke '#333333' -draw "rectangle 3,9 18,16" -fill white \
  -draw "rectangle 6,3 15,9" -draw "rectangle 6,14 15,19"
button copy -fill white -stroke '#333333' -draw "rectangle 3,3 12,14" -draw "rectangle 8,7 18,18"
button paste -fill '#c8a165' -stroke '#5d4037' -draw "rectangle 4,4 16,18" -fill white -draw "rectangle 8,8 18,19"
label choose 'FX' '#6a1b9a'
button wizard -fill '#7e57c2' -stroke none -draw "polygon 11,2 13,8 19,8 14,12 16,19 11,15 6,19 8,12 3,8 9,8"
label variations 'F8' '#e65100'
label settings 'F9' '#1565c0'
button vignette -fill none -stroke '#f57f17' -strokewidth 3 -draw "ellipse 11,11 8,6 0,360"
button internal -fill none -stroke '#4527a0' -strokewidth 2 -draw "rectangle 2,3 12,13" -draw "rectangle 9,9 19,19"
button stop -fill '#d32f2f' -stroke '#7f0000' -draw "polygon 7,2 15,2 20,7 20,15 15,20 7,20 2,15 2,7" \
  -fill white -stroke none -font $FB -pointsize 6 -gravity center -annotate +0+0 'STOP'
label revert 'ORG' '#2e7d32'
button back -fill '#1d2b64' -draw "polygon 4,11 14,3 14,19"
button overview -fill '#90caf9' -stroke '#1d2b64' -draw "rectangle 2,2 9,9" -draw "rectangle 12,2 19,9" \
  -draw "rectangle 2,12 9,19" -draw "rectangle 12,12 19,19"
button forward -fill '#1d2b64' -draw "polygon 18,11 8,3 8,19"
button last -fill '#1d2b64' -draw "polygon 14,11 4,3 4,19" -draw "rectangle 15,3 18,19"
button selection -fill '#ff8c42' -stroke '#333333' -draw "circle 11,11 11,3" -fill white -draw "circle 11,11 11,8"
label quality 'IQ' '#00695c'
label mix 'MIX' '#ad1457'
