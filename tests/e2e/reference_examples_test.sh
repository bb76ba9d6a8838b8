# The examples of the script writer's reference page run as the page says:
# each example is taken from the page's source, so an example that no longer
# works fails here.
source "$TEST_SUPPORT/e2e.sh"
page="$TEST_SUPPORT/../../man/kelvador-script.7"

# example N: the Nth example block of the page as plain Lua text.
example() {
  awk -v n="$1" '/^\.EX$/ { i++; on = (i == n); next } /^\.EE$/ { on = 0 } on' "$page" |
    sed -e 's/\\-/-/g' -e 's/\\(ti/~/g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g'
}

# block_with TEXT: the number of the example block that holds TEXT.
block_with() {
  awk -v text="$1" '/^\.EX$/ { i++ } index($0, text) { print i; exit }' "$page"
}

# The handle example: four bytes at offset 16 overwritten, the size kept.
cd "$WORK" || exit 1
head -c 40 /dev/zero >app.bin
example "$(block_with 'f.acc("app.bin", 1)')" >handles.lua
run "$KELVADOR_LUA" handles.lua
expect_status "handle example" 0
expect_file_bytes "handle example" app.bin \
  '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\1\2\3\4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'

# The comparison example: the count of differing bytes, and its status.
head -c 40 /dev/zero >zeros.bin
example "$(block_with 'bytes differ')" >differ.lua
run "$KELVADOR_LUA" differ.lua app.bin zeros.bin
expect_output "comparison example" '4 bytes differ\n'
expect_status "comparison example" 1
run "$KELVADOR_LUA" differ.lua zeros.bin zeros.bin
expect_status "comparison example, same file twice" 2
cp zeros.bin copy.bin
run "$KELVADOR_LUA" differ.lua zeros.bin copy.bin
expect_output "comparison example, equal files" '0 bytes differ\n'
expect_status "comparison example, equal files" 0

# The path parts example prints the full name of a file.
example "$(block_with 'f.pne(t, arg[1])')" >parts.lua
run "$KELVADOR_LUA" parts.lua app.bin
expect_output "f.pne example" "$WORK/app.bin\n"

# The calendar example prints today's date in UTC (the day may turn while
# it runs: either side of it will do).
example "$(block_with 'local t = {[0] = a.utc()}')" >date.lua
before=$(date -u +%Y-%m-%d)
run "$KELVADOR_LUA" date.lua
after=$(date -u +%Y-%m-%d)
printed=$(cat out)
[ "$printed" = "$before" ] || [ "$printed" = "$after" ] ||
  fail "a.clk example: printed '$printed', not today's date $after"

finish
