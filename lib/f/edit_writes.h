// The patch step's check and writes, each over all the edits in one call.
// Handed to the tool script alone, never part of the `f` table.
//
// The edits are the tables of a patch: offsets[i] (0-based), olds[i] and
// news[i] (byte strings of one length) for i = 1..count, in patch order; or
// the reader's compact list of them (lib/f/patch_edits.h) in place of offsets,
// with olds and news then unused. They
// may come in any order and may overlap; where they overlap, the bytes of the
// edit later in the patch are those the patch leaves. The file is read and
// written in file order, a window at a time, whatever the patch's order.
#pragma once

#include <cstdint>
#include <lua.hpp>

namespace kv {

// check_edits(handle, offsets, olds, news, count, reverse): what the file
// holds at each edit, as one byte per edit in patch order, the sum of
//   1  the bytes the check expects: the edit's old bytes, with `reverse` what
//      the patch leaves there;
//   2  the bytes the writes would leave: what the patch leaves there, with
//      `reverse` the old bytes (the later edit's where edits overlap);
//   4  neither, but each byte holds one or the other: an edit torn by an
//      interrupted run.
// Nil when the arguments are not a patch's tables.
int check_edits(lua_State* L);

// write_edits(handle, offsets, olds, news, count, reverse, size): writes what
// the patch leaves (with `reverse`, the old bytes) at every edit, and no other
// byte, into the file opened with `size` bytes. True when every byte went
// out; otherwise nil and why: "limit" (an edit ends past the file-size limit,
// nothing written), "short" (the file is shorter than `size`, nothing
// written) or "failed" (a write failed or the file was cut meanwhile; some
// edits may be written). The file never grows.
int write_edits(lua_State* L);

// A host's report of the check's and the writes' progress as they go on:
// "Checking" or "Writing", the count of edits done and of all of them.
// None unless set.
using EditProgress = void (*)(const char* label, int64_t done, int64_t total);
void set_edit_progress(EditProgress report);

}  // namespace kv
