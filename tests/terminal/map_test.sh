# The map (/M) on a terminal: it takes the terminal's size, fits one screen
# with its heading and totals, and shows its marks in colour.
source "$TEST_SUPPORT/terminal.sh"

cd "$WORK"
head -c 65536 /dev/zero >one.bin
{ head -c 64 /dev/zero | tr '\0' '\377'; head -c 65472 /dev/zero; } >two.bin

# map_on COLUMNS ROWS MARKS MAP-ROWS FIRST-MARKS: the map of the pair in a
# terminal of that size has MAP-ROWS rows of MARKS marks (the last one
# shorter when the marks do not fill it), the first FIRST-MARKS of them "#".
map_on() {
  local columns=$1 rows=$2 marks=$3 map_rows=$4 first=$5
  start "$columns" "$rows" "cd $WORK; $KELVADOR one.bin two.bin /M"
  wait_exit
  expect_status "${columns}x$rows" 0
  local name="${columns}x$rows" shown first_row last
  shown=$(screen)
  [ "$(sed -n 2p <<<"$shown")" = "Mapping files:" ] || fail "$name: the heading scrolled away:"$'\n'"$shown"
  first_row=$(grep -m1 '^00000000: ' <<<"$shown")
  [ "${#first_row}" -eq $((10 + marks)) ] || fail "$name: a row of ${#first_row} columns, expected $((10 + marks))"
  [[ $first_row == "00000000: $(printf '#%.0s' $(seq "$first"))."* ]] || fail "$name: first row '$first_row'"
  [ "$(grep -c '^0000[0-9A-F]\{4\}: ' <<<"$shown")" -eq "$map_rows" ] || fail "$name: not $map_rows map rows:"$'\n'"$shown"
  grep -qx '64 bytes differ, in 1 run from offset 00000000 to 0000003F.' <<<"$shown" || fail "$name: no totals line"
  expect_coloured "$name: all-differing marks in red" $'\e[31m#'
}
map_on 80 24 64 16 1
map_on 120 40 96 22 2
finish
