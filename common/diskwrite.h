// SPDX-License-Identifier: MIT
// Writing on a disk that may be full. Some DOS file systems (DOSBox's FAT
// driver among them) report a write for which no cluster is free as done,
// putting its bytes where they do harm, and ignore a write of 0 bytes meant
// to cut a file. So the room is asked for before a write, and a cut is
// checked after it.
#pragma once
#include <stdint.h>

// Clusters that a file of SIZE bytes gains when N bytes are written at POS.
uint32_t GROWTH(uint32_t SIZE, uint32_t POS, uint32_t N, uint32_t CLUSTER);
// The clusters that N bytes written at the current position of the open
// file H add to it (*NEED) and the free clusters of its disk (*FREE). False
// when the disk cannot tell: no limit is then known.
bool ROOMFOR(int16_t H, uint32_t N, uint32_t* NEED, uint32_t* FREE);
// Writes N bytes at the current position, as plat::f_write, but only when
// the disk has room for them: otherwise nothing is written and the result
// is 0, as DOS reports a full disk.
int32_t WRITEFILE(int16_t H, const void* BUF, uint16_t N);
// Cuts the file at the current position; true only when the file ends
// there afterwards.
bool CUTFILE(int16_t H);
