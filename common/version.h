// SPDX-License-Identifier: MIT
// The version of the programs and the host tools, in one place: the DOS
// programs' titles and the tools' --version say it.
#pragma once

#define PROGRAMVERSION "1.01"
