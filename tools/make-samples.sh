#!/bin/sh
# Makes the sample diskettes that `make run` puts in drive A: as a swap
# list: small 360 KB images with a label, a few folders and a few short text
# files, made with mkfs.fat and mtools under a frozen clock so that they come
# out the same every time, then compressed into samples/*.img.gz.
#
# Usage: tools/make-samples.sh   (from anywhere; writes into samples/)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/samples
mkdir -p "$out"
export MTOOLS_SKIP_CHECK=1
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

at() {  # at 'YYYY-MM-DD hh:mm:ss' command...
  when=$1
  shift
  faketime -f "$when" "$@"
}
text() {  # text name line...: a small text file with DOS line ends
  name=$1
  shift
  printf '%s\r\n' "$@" >"$work/$name"
}

text letter "Dear Sir," "" "Please find enclosed the diskettes you asked for." "" "Yours faithfully"
text todo "Back up the accounts diskette" "Label the new games disks" "Renew the modem"
text readme "GAMES DISK" "Run PAC.BAT to start the arcade game."
text pac "@ECHO OFF" "ECHO Insert the arcade diskette in drive A:" "PAUSE"
text scores "PAC    12300" "PONG    4100" "CHESS   won"
text budget "Month  In     Out" "Jan    1200   950" "Feb    1200   1020"
text notes "Notes for the budget spreadsheet." "Figures are in dollars."

# make name label date
make() {
  img=$work/$1.img
  at "$3" mkfs.fat -C -f 2 -i "$4" -n "$2" "$img" 360 >/dev/null
  echo "$img"
}

img=$(make work WORK '1989-03-14 09:00:00' 19890314)
at '1989-03-14 09:05:00' mmd -i "$img" ::/LETTERS
at '1989-03-14 09:10:00' mcopy -i "$img" "$work/todo" ::/TODO.TXT
at '1989-03-14 09:12:00' mcopy -i "$img" "$work/letter" ::/LETTERS/BANK.TXT
at '1989-03-15 16:40:00' mcopy -i "$img" "$work/letter" ::/LETTERS/SUPPLIER.TXT

img=$(make games GAMES '1989-05-02 18:30:00' 19890502)
at '1989-05-02 18:31:00' mmd -i "$img" ::/ARCADE ::/ARCADE/SCORES ::/BOARD
at '1989-05-02 18:32:00' mcopy -i "$img" "$work/readme" ::/README
at '1989-05-02 18:33:00' mcopy -i "$img" "$work/pac" ::/ARCADE/PAC.BAT
at '1989-05-02 18:34:00' mcopy -i "$img" "$work/scores" ::/ARCADE/SCORES/HIGH.DAT
at '1989-05-02 18:35:00' mcopy -i "$img" "$work/readme" ::/BOARD/CHESS.DOC

img=$(make accounts ACCOUNTS '1989-06-30 11:00:00' 19890630)
at '1989-06-30 11:01:00' mmd -i "$img" ::/1989
at '1989-06-30 11:02:00' mcopy -i "$img" "$work/budget" ::/1989/BUDGET.WKS
at '1989-06-30 11:03:00' mcopy -i "$img" "$work/notes" ::/1989/NOTES.TXT
at '1989-06-30 11:04:00' mcopy -i "$img" "$work/notes" ::/README.TXT

# A diskette without a label, to try writing one with L or A.
img=$work/blank.img
at '1989-07-01 08:00:00' mkfs.fat -C -f 2 -i 19890701 "$img" 360 >/dev/null
at '1989-07-01 08:01:00' mcopy -i "$img" "$work/todo" ::/SCRATCH.TXT

for name in work games accounts blank; do
  gzip -9n -c "$work/$name.img" >"$out/$name.img.gz"
done
ls -l "$out"
