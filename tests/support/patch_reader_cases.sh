# The patch reader's cases, for the tests of both builds: what each patch
# text does to a small target, by the rules of the patch format.
#
# reader_cases prints one case a line:
#   name | target bytes | patch text | output | status | target afterwards
# Bytes and texts are printf formats. The output follows the line feed that
# the tool writes first; status 2 goes with a refused patch.

source "$(dirname "${BASH_SOURCE[0]}")/tool_texts.sh"
reader_length='Patch edit data length does not match!\n'
reader_past_end='Patch edit data goes past end of file!\n'
reader_no_data='No useable data in patch file!\n'
reader_unclosed='Patch edit data has a quote that is not closed!\n'
reader_odd='Patch edit data have an odd number of digits on one side only! The patch may be cut short.\n'
reader_letter='Patch edit data hold a letter that is no hexadecimal digit!\n'
reader_no_new='Patch edit has no new data! The next offset stands in their place.\n'
reader_no_blank='Patch edit offset is not followed by a blank!\n'
reader_short='Patch edit offset has fewer than eight digits!\n'

reader_cases() {
  # ok EDITS BYTES: the lines of a run that wrote, after that first line feed.
  ok() { local lines; lines=$(counted "$1" "$2" "$patched"); printf '%s' "${lines#'\n'}"; }
  cat <<CASES
plain edit|ABCDEFGH|00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
odd digit counts|0123\x0a\xbc|00000004: ABC 123\n|$(ok 1 2)|0|0123\x01\x23
lower-case digits|0123456789abcdef|0000000e: 65 4a\n|$(ok 1 1)|0|0123456789abcdJf
group edit, new data under the old|ABCDEFGH|00000001: 424344\n          626364\n|$(ok 1 3)|0|AbcdEFGH
data over CR LF line ends|ABCDEFGH|00000001: 42\r\n 62\r\n|$(ok 1 1)|0|AbCDEFGH
old and new lengths differ|ABCDEFGH|00000001: 4243 62\n|${reader_length}At line 1: "00000001: 4243 62"\n|2|ABCDEFGH
edit ends at the last byte|ABCDEFGH|00000007: 48 68\n|$(ok 1 1)|0|ABCDEFGh
edit goes past the end|ABCDEFGH|00000007: 4849 6869\n|${reader_past_end}At line 1: "00000007: 4849 6869"\n|2|ABCDEFGH
offset at the size|ABCDEFGH|00000008: 00 00\n|${reader_past_end}At line 1: "00000008: 00 00"\n|2|ABCDEFGH
first failing edit is reported|ABCDEFGH|00000009: 00 00\n00000001: 4243 62\n|${reader_past_end}At line 1: "00000009: 00 00"\n|2|ABCDEFGH
only text|ABCDEFGH|just words\n|$reader_no_data|2|ABCDEFGH
seven-digit offset|ABCDEFGH|0000001: 42 62\n|${reader_short}At line 1: "0000001: 42 62"\n|2|ABCDEFGH
no space after the colon|ABCDEFGH|00000002:43 63\n00000003: 44 64\n|${reader_no_blank}At line 1: "00000002:43 63"\n|2|ABCDEFGH
remark after an edit|ABCDEFGH|00000001: 42 62  see 00000002: 43 63\n|$(ok 1 1)|0|AbCDEFGH
remark right after the new data|ABCDEFGH|00000001: 42 62;00000002: 43 63\n|$(ok 1 1)|0|AbCDEFGH
help rows with remarks|ABCDEFGH|00000001: 42 62  A HEX offset and two data entries, usually HEX values, make one00000002: 43 63  edit.\n|$(ok 1 1)|0|AbCDEFGH
text before an edit on its line|ABCDEFGH|make one00000001: 42 62\n|$reader_no_data|2|ABCDEFGH
digits with commas before an edit|ABCDEFGH|see 1,2,3 here 00000001: 42 62\n00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
spaces and tabs before an edit|ABCDEFGH| \t 00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
form feed before an edit|ABCDEFGH|\f00000001: 42 62\n|$reader_no_data|2|ABCDEFGH
carriage returns alone end lines|ABCDEFGH|remark\r00000001: 42 62\r00000002: 43 63|$(ok 2 2)|0|AbcDEFGH
UTF-8 byte order mark|ABCDEFGH|\xef\xbb\xbf00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
byte order mark after the start|ABCDEFGH|\n\xef\xbb\xbf00000001: 42 62\n|$reader_no_data|2|ABCDEFGH
zero byte in a remark after an edit|ABCDEFGH|00000000: 41 61  \x00 remark after edit\n00000001: 42 62\n00000002: 43 63\n|$(ok 3 3)|0|abcDEFGH
zero byte in a comment with digits|\x00\x01\x02\x03\x04\x05\x06\x07|00000000: 00 FF\nNote: values 0000 0003,3,7\x00 checked\n00000004: 04 EE\n|$(ok 2 2)|0|\xff\x01\x02\x03\xee\x05\x06\x07
zero byte before an edit on its line|ABCDEFGH|x\x00 00000001: 42 62\n00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
zero byte starts a line|ABCDEFGH|\x0000000001: 42 62\n00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
zero byte inside old data|ABCDEFGH|00000001: 4\x002 62\n00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
zero byte between old and new data|ABCDEFGH|00000001: 42\x00 62\n00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
zero byte in quoted data|AB\x00DEFGH|00000001: "B\x00" "bc"\n|$(ok 1 2)|0|AbcDEFGH
quote in a comment between edits|ABCDEFGH|00000000: 41 61\nNote: for the 5" drive model only\n00000001: 42 62\n00000002: "C" "c"\n|$(ok 3 3)|0|abcDEFGH
quote in a comment before the edits|ABCDEFGH|A 5" drive\n00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
quote in a comment after the edits|ABCDEFGH|00000001: 42 62\nthe 5" drive\n|$(ok 1 1)|0|AbCDEFGH
quote in a remark after an edit|ABCDEFGH|00000001: 42 62  5" drive\n00000002: "C" "c"\n|$(ok 2 2)|0|AbcDEFGH
quoted edit in a remark|ABCDEFGH|Not "00000003: 44 64" this\n"00000004: 45 65"\n00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
quote that never closes in new data|ABCDEFGH|00000001: 42 "b\n00000002: 43 63\n|${reader_unclosed}At line 1: "00000001: 42 \"b"\n|2|ABCDEFGH
quote that never closes in old data|ABCDEFGH|00000002: 43 63\n00000001: "B 62\n|${reader_unclosed}At line 2: "00000001: \"B 62"\n|2|ABCDEFGH
earlier failing edit before an open quote|ABCDEFGH|00000001: 4243 62\n00000002: "C 63\n|${reader_length}At line 1: "00000001: 4243 62"\n|2|ABCDEFGH
quoted text over a line break|AB  CFGH|00000001: "B\r\nC" "bxyc"\n|$(ok 1 4)|0|AbxycFGH
pairs of single quotes|AB\x00'EFGH|00000001: "B'''" "b''!"\n|$(ok 1 3)|0|Ab\x00!EFGH
empty quotes add nothing|ABCDEFGH|00000001: 42""43 ""6263\n|$(ok 1 2)|0|AbcDEFGH
only empty quotes are no data|ABCDEFGH|00000001: "" ""\n00000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
quoted text joins the digits|A\x04CDEFGH|00000001: 4"CD" 4"cd"\n|$(ok 1 3)|0|A\x04cdEFGH
nine-digit offset|ABCDEFGH|100000001: 42 62\n|${reader_past_end}At line 1: "100000001: 42 62"\n|2|ABCDEFGH
nine digits with a leading zero|ABCDEFGH|000000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
sixteen-digit offset|ABCDEFGH|1000000000000001: 42 62\n|${reader_past_end}At line 1: "1000000000000001: 42 62"\n|2|ABCDEFGH
sixteen digits with leading zeros|ABCDEFGH|0000000000000002: 43 63\n|$(ok 1 1)|0|ABcDEFGH
seventeen-digit offset|ABCDEFGH|FFFFFFFFFFFFFFFF1: 42 62\n|${reader_past_end}At line 1: "FFFFFFFFFFFFFFFF1: 42 62"\n|2|ABCDEFGH
largest eight-digit offset|ABCDEFGH|FFFFFFFF: 42 62\n|${reader_past_end}At line 1: "FFFFFFFF: 42 62"\n|2|ABCDEFGH
refused edit on a later line, CR LF line ends|ABCDEFGH|remark\r\n\r\n00000001: 42 62\r\n00000002: 4344 63\r\n|${reader_length}At line 4: "00000002: 4344 63"\n|2|ABCDEFGH
refused edit after lone CRs|ABCDEFGH|remark\r\r00000009: 42 62\r|${reader_past_end}At line 3: "00000009: 42 62"\n|2|ABCDEFGH
refused edit under an edit over two lines|ABCDEFGH|00000001: 42\n 62\n\n00000002: 4344 63|${reader_length}At line 4: "00000002: 4344 63"\n|2|ABCDEFGH
refused edit's line with blanks, controls and a remark|ABCDEFGH|x\n \t00000001: 4243 62  \x01\x7f\xff "end"\n|${reader_length}At line 2: " .00000001: 4243 62  ... \"end\""\n|2|ABCDEFGH
refused edit's long line is cut|ABCDEFGH|00000001: 4243 62  a remark that runs on past what is shown\n|${reader_length}At line 1: "00000001: 4243 62  a remark that runs on past wh"...\n|2|ABCDEFGH
refused third of four listed edits|ABCDEFGH|00000001: 42 62\n00000002: 43 63\n00000009: 4A 6A\n00000003: 44 64\n00000004: 45 65\n|${reader_past_end}At line 3: "00000009: 4A 6A"\n|2|ABCDEFGH
cut inside the new data|ABCDEFGH|00000001: 424344 62636\n|${reader_odd}At line 1: "00000001: 424344 62636"\n|2|ABCDEFGH
cut after one new digit|ABCDEFGH|00000001: 42 6|${reader_odd}At line 1: "00000001: 42 6"\n|2|ABCDEFGH
cut in a later edit, CR LF|ABCDEFGH|00000001: 42 62\r\n00000002: 4344 6|${reader_length}At line 2: "00000002: 4344 6"\n|2|ABCDEFGH
cut in the old data|ABCDEFGH|00000001: 424 6263\n|${reader_odd}At line 1: "00000001: 424 6263"\n|2|ABCDEFGH
letter right after the new data|ABCDEFGH|00000001: 42 6G\n|${reader_letter}At line 1: "00000001: 42 6G"\n|2|ABCDEFGH
lower-case letter right after the new data|ABCDEFGH|00000001: 42 6g  remark\n|${reader_letter}At line 1: "00000001: 42 6g  remark"\n|2|ABCDEFGH
letter right after the old data|ABCDEFGH|00000000: 4142434G 61626364\n|${reader_letter}At line 1: "00000000: 4142434G 61626364"\n|2|ABCDEFGH
letter where the new data begin|ABCDEFGH|00000001: 42 O2\n|${reader_letter}At line 1: "00000001: 42 O2"\n|2|ABCDEFGH
letter after quoted new data|ABCDEFGH|00000001: 42 "b"x\n|${reader_letter}At line 1: "00000001: 42 \"b\"x"\n|2|ABCDEFGH
new data left out, the next offset taken|ABCDEFGH|00000001: 42434445\n00000005: 46 66\n|${reader_no_new}At line 1: "00000001: 42434445"\n|2|ABCDEFGH
colon right after the new data|ABCDEFGH|00000001: 42 62:\n|${reader_no_new}At line 1: "00000001: 42 62:"\n|2|ABCDEFGH
seven-digit offset after good edits|ABCDEFGH|00000001: 42 62\n 0000002: 43 63\n|${reader_short}At line 2: " 0000002: 43 63"\n|2|ABCDEFGH
short offset, tab and two bytes|ABCDEFGH|2:\t4344 6364\n|${reader_short}At line 1: "2:.4344 6364"\n|2|ABCDEFGH
no blank after the colon, quoted new data|ABCDEFGH|00000001:42 "b"\n|${reader_no_blank}At line 1: "00000001:42 \"b\""\n|2|ABCDEFGH
remarks that look like offsets|ABCDEFGH|Offset 1234ABCD: changes the jump\nDEADBEEF: magic\n2024: fixed\nNote: 00000001 below\n12:30 lunch\n00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
short digits and a colon in remarks|ABCDEFGH|2024: a fix of 3 lines\nABC: 12\n1: 2 3x\n0000002: 43\n00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
listing heading with names that look like edits|ABCDEFGH|Comparing files:\n  C:/DEADBEEF: 42 62.bin\n  /tmp/a:b/FACE 00000002: 43 6\n00000001: 42 62\nFile 2 is longer than File 1 by 1 byte.\n|$(ok 1 1)|0|AbCDEFGH
offset and colon with no data|ABCDEFGH|00000003:\n00000001: 42 62\n|$(ok 1 1)|0|AbCDEFGH
remark after a non-letter|ABCDEFGH|00000001: 42 62.x\n00000002: 43 63-y\n00000003: 44 64_z\n|$(ok 3 3)|0|AbcdEFGH
CASES
}
