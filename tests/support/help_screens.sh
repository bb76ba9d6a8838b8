# The help's screens at 80 by 25 and 80 by 50, read back from tmux; shared by
# the terminal tests of both builds. Source after terminal.sh.

help_title="                    Kelvador v2.0, by the Kelvador team, 2026."
help_banner="        Kelvador v2.0, by the Kelvador team, 2026. Help text, continued..."
help_prompt="                           Press a key to continue..."

# check_help_screens COMMAND KEY [COLUMNS]: runs COMMAND (the help) at 80 (or
# COLUMNS) by 25, where it shows three screens with a wait after each of the
# first two, and at that width by 50, where it waits once, after page two. KEY
# ends each wait. Every width shows the rows of an 80-column console.
check_help_screens() {
  local command=$1 key=$2 columns=${3:-80}

  start "$columns" 25 "$command"
  wait_for "Press a key"
  expect_row "25 rows, screen 1" 1 "$help_title"
  expect_row "25 rows, screen 1" 3 "  COMPARING FILES:"
  expect_row "25 rows, screen 1" 10 "  PATCHING FILES:"
  expect_row "25 rows, screen 1" 23 "$help_prompt"
  expect_row "25 rows, screen 1" 24 ""
  expect_cursor "25 rows, screen 1" "0,24"
  expect_coloured "title in white" $'\e[97m                    Kelvador v2.0'
  expect_coloured "heading in green" $'\e[32m  COMPARING FILES:'
  still_running || fail "25 rows: the help must wait after screen 1"

  no_row_past_80 "25 rows, screen 1"
  send "$key"
  wait_for "Patchfile.txt"
  expect_row "25 rows, screen 2" 1 "$help_banner"
  expect_row "25 rows, screen 2" 3 "  PATCH FORMAT:"
  expect_row "25 rows, screen 2" 5 \
    "00000008: 08 4B  A HEX offset and two data entries, usually HEX values, make one"
  # Rows of 80 characters followed by a line feed leave an empty row.
  local empty
  for empty in 9 13 15; do expect_row "25 rows, screen 2" $empty ""; done
  expect_row "25 rows, screen 2" 16 '00000020: 4F4C443A"Zoodle"00'
  expect_row "25 rows, screen 2" 23 "$help_prompt"
  still_running || fail "25 rows: the help must wait after screen 2"
  expect_coloured "banner in white" $'\e[97m        Kelvador v2.0'

  send "$key"
  wait_exit
  [ "$status" = 0 ] || fail "25 rows: exit status $status"
  expect_row "25 rows, screen 3" 1 "$help_banner"
  expect_row "25 rows, screen 3" 3 "  UTF-16 TEXT NOTATION:"
  expect_row "25 rows, screen 3" 21 "edit several files in the same way, all at once."

  no_row_past_80 "25 rows, screen 3"

  start "$columns" 50 "$command"
  wait_for "Press a key"
  wait_for "Patchfile.txt"
  expect_row "50 rows, screen 1" 1 "$help_title"
  expect_row "50 rows, screen 1" 23 "  PATCH FORMAT:"
  expect_row "50 rows, screen 1" 43 "$help_prompt"
  send "$key"
  wait_exit
  [ "$status" = 0 ] || fail "50 rows: exit status $status"
  expect_row "50 rows, screen 2" 1 "$help_banner"
  expect_row "50 rows, screen 2" 3 "  UTF-16 TEXT NOTATION:"
}

# no_row_past_80 NAME: the rows end before column 81, and no row's words run
# into the next row's.
no_row_past_80() {
  local shown
  shown=$(screen)
  awk 'length($0) > 80 { exit 1 }' <<<"$shown" || fail "$1: a row past column 80"
  local joined
  for joined in "used.Every" "patch fileas" "Apatch" "make one00000009"; do
    grep -qF "$joined" <<<"$shown" && fail "$1: '$joined' runs two rows together"
  done
}
