// SPDX-License-Identifier: MIT
// ZUL: the small utility module.
#pragma once
void CONFIRM(); // discards keys typed ahead, then waits for one key code
void CHIRP();   // 400, 800, 400 Hz, 50 ms each
