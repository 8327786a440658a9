# SPDX-License-Identifier: MIT
# The targets, as make help lists them:
#: make             the DOS programs (build/dos), host tools and tests (build/host)
#: make check       before a commit: the build, the house and host tests
#: make test        every test (host, DOSBox, DOSBox-X, the page), then make
#:                  clang and make asan
#: make clang       the host tests built by clang (build/clang)
#: make asan        the host tests under AddressSanitizer and UBSanitizer
#: make demo        the programs in DOSBox on the demo drive ($(DEMO_DRIVE)/)
#: make demo-fresh  the same on a new drive; the old one is moved aside
#: make web         build/web: the programs in a web page (DOSBox-X)
#: make web-serve   that page on http://127.0.0.1:$(PORT)/
#: make dist        build/dist: pixor-ordex.zip and .img (720 KB floppy)
#: make install     clipkit, ordex-term, man pages, the DOS files (PREFIX)
#: make uninstall   removes what make install put there
#: make pictures    the pictures in docs/, taken again (make test checks them)
#: make bench       the benchmarks; exit code 1 when a goal is missed
#: make fuzz        the fuzzers, each for FUZZ_SECONDS (default 60)
#: make format      the C++ code as .clang-format has it (make test checks it)
#: make deps        the Debian packages (scripts/deps.sh apt; make does it too)
#: make clean       removes $(BUILD) (not the demo drive)
#: Variables: BUILD=$(BUILD) JOBS=$(JOBS) PREFIX=$(PREFIX) DESTDIR= PORT=$(PORT)
#:            DEMO_DRIVE=$(DEMO_DRIVE) HEADLESS=1 FUZZ_SECONDS=60
BUILD ?= build
JOBS ?= $(shell nproc)
PORT ?= 8000
PREFIX ?= /usr/local
# drive C: of make demo: outside $(BUILD), so that make clean keeps the user's clips
DEMO_DRIVE ?= demo-drive

# no "Entering directory" lines from the make that cmake --build runs
MAKEFLAGS += --no-print-directory

.PHONY: all build build-node help check test clang asan format demo demo-fresh dist pictures web web-serve \
        bench fuzz deps node-deps install uninstall clean

all: build

help:
	@sed -n 's/^#: //p' Makefile | sed 's|$$(BUILD)|$(BUILD)|g; s/$$(JOBS)/$(JOBS)/; s/$$(PORT)/$(PORT)/g; s|$$(PREFIX)|$(PREFIX)|; s|$$(DEMO_DRIVE)|$(DEMO_DRIVE)|g'

# the Debian packages; node-deps adds Node.js, chromium and node_modules
deps:
	@bash scripts/deps.sh apt

node-deps: deps
	@bash scripts/deps.sh node

build: deps
	+@bash scripts/build.sh $(BUILD) $(JOBS)

# the build with the Node packages there, so that it has the web page and its tests
build-node: node-deps
	+@bash scripts/build.sh $(BUILD) $(JOBS)

# the tests of the other builds: the DOS programs, the emulator runs and the
# house rules (which read the tree, not the build) are the main build's
HOSTONLY = -LE 'dos|e2e|term|web|house'

# the fast lane: the house rules and the host unit tests, no emulator
check: build-node
	@python3 scripts/run_tests.py $(BUILD) --jobs $(JOBS) --title check -- -LE 'dos|e2e|term|web|fuzz|install'

# progress, the counts per label and the failures with their output
# (ctest's own output: BUILD/Testing/run_tests.log)
test: build-node
	@python3 scripts/run_tests.py $(BUILD) --jobs $(JOBS) --title test
	@$(MAKE) clang
	@$(MAKE) asan

# the second host compiler: clang++ from Debian, in a build folder of its own
clang: deps
	+@bash scripts/build.sh $(BUILD)/clang $(JOBS) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	@python3 scripts/run_tests.py $(BUILD)/clang --jobs $(JOBS) --title clang -- $(HOSTONLY)

asan: deps
	+@bash scripts/build.sh $(BUILD)/asan $(JOBS) -DSANITIZE=ON
	@python3 scripts/run_tests.py $(BUILD)/asan --jobs $(JOBS) --title asan -- $(HOSTONLY)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

demo: build
	@BUILD=$(BUILD) HEADLESS=$(HEADLESS) DEMO_DRIVE=$(DEMO_DRIVE) bash e2e/demo.sh

demo-fresh: build
	@BUILD=$(BUILD) HEADLESS=$(HEADLESS) DEMO_DRIVE=$(DEMO_DRIVE) DEMO_FRESH=1 bash e2e/demo.sh

dist: build
	@bash dist/make_dist.sh $(BUILD)

pictures: build-node
	@bash scripts/pictures.sh $(BUILD) docs

web: build-node
	@bash web/figures.sh $(BUILD)/web

web-serve: web
	@python3 web/serve.py $(BUILD)/web --port $(PORT)

bench: build-node
	@bash bench/run.sh $(BUILD)

fuzz: deps
	@FUZZ_JOBS=$(JOBS) bash fuzz/run.sh

# PREFIX/bin, PREFIX/share/man/man1 and PREFIX/share/pixor-ordex, under DESTDIR
install: build
	@DESTDIR="$(DESTDIR)" bash scripts/install.sh $(BUILD) "$(PREFIX)"

uninstall:
	@DESTDIR="$(DESTDIR)" bash scripts/install.sh --uninstall $(BUILD) "$(PREFIX)"

clean:
	rm -rf $(BUILD)
