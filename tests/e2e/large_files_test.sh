# The `f` handle functions on a sparse file of 5 GiB through kelvador-lua:
# exact sizes and positions, bytes written at and around 2^31 and 2^32 and
# near the end, found there on disk, and the file still sparse.
source "$TEST_SUPPORT/e2e.sh"

# bytes_at FILE OFFSET COUNT: the bytes in hexadecimal, without spaces.
bytes_at() { od -An -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

truncate -s 5G "$WORK/big.bin"
run "$KELVADOR_LUA" "$TEST_SUPPORT/large_file_script.lua" "$(win big.bin)"
expect_status "5 GiB script" 0
expect_empty_stderr "5 GiB script"
expect_output "5 GiB script" 'size 5368709120, opened at 5368709121
moves 4294967297 2147483649 nil nil 5368709120 1 nil 5368709121 nil 5368709121
2147483647: 2 2147483650 00414200
2147483648: 2 2147483651 41414200
4294967295: 2 4294967298 00414200
4294967296: 2 4294967299 41414200
4294967297: 2 4294967300 41414200
5368709118: 2 5368709121 004142
grown 3 5368709123 5368709122
closed 1, size 5368709122, loaded nil
read-only 5368709123 4294967298 4142 nil
closed 1, size 5368709122
'
while read -r offset expected; do
  got=$(bytes_at "$WORK/big.bin" "$offset" 4)
  [ "$got" = "$expected" ] || fail "bytes at $offset: $got, expected $expected"
done <<'BYTES'
2147483646 00414142
4294967294 00414141
4294967296 41414200
5368709116 00004158
BYTES
[ "$(bytes_at "$WORK/big.bin" 5368709119 3)" = 58595a ] || fail "the bytes past the old end"
[ "$(stat -c %s "$WORK/big.bin")" = 5368709122 ] || fail "size $(stat -c %s "$WORK/big.bin")"
# Only the pages written hold blocks.
blocks=$(stat -c %b "$WORK/big.bin")
[ "$blocks" -lt 2048 ] || fail "the file is no longer sparse: $blocks blocks"

# A native name reaches the same file.
run "$KELVADOR_LUA" -e 'local h = f.acc(arg[1]) c.set(format("%s %s %s", f.chk(arg[1]),
  f.pos(h, 2^32 + 1), f.acc(h)))' "$WORK/big.bin"
expect_output "native name" '5368709122 4294967297 1'

finish
