# SPDX-License-Identifier: MIT
# make        build both targets (installs what the build needs)
# make test   every test: host and DOSBox, then the host tests under the sanitizers
# make asan   the host tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# make demo   the programs in DOSBox (machine=tandy)
# make bench  benchmarks
# make fuzz   fuzzers, each for a bounded time
# make dist      build/dist/pixor-ordex.zip and pixor-ordex.img (720 KB floppy) for a real machine
# make pictures  the README pictures in docs/, taken again by the scripted tour
# make format    the C++ code formatted as .clang-format has it (make test checks it)
# make web       build/web: the programs in a web page (DOSBox-X in the browser)
# make web-serve that page on http://127.0.0.1:$(PORT)/ (PORT=8000)
BUILD ?= build
JOBS ?= $(shell nproc)
PORT ?= 8000

.PHONY: all build test asan format demo dist pictures web web-serve bench fuzz deps clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory asan

# the DOS programs and the emulator runs are the same as in the main build
asan: deps
	@cmake -S . -B $(BUILD)/asan -DSANITIZE=ON >/dev/null
	@cmake --build $(BUILD)/asan -j $(JOBS)
	@cd $(BUILD)/asan && ctest --output-on-failure -j $(JOBS) -LE 'dos|e2e|term|web'

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

demo: build
	@BUILD=$(BUILD) HEADLESS=$(HEADLESS) bash e2e/demo.sh

dist: build
	@bash dist/make_dist.sh $(BUILD)

pictures: build
	@python3 e2e/tour.py --build $(BUILD) --pictures docs

web: build
	@rm -f $(BUILD)/web/drive.json
	@cmake --build $(BUILD) --target web_page
	@echo "make web: $(BUILD)/web (make web-serve serves it)"

web-serve: web
	@echo "The page: http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	@python3 web/serve.py $(BUILD)/web --port $(PORT)

bench: build
	@bash bench/run.sh $(BUILD)

fuzz: deps
	@bash fuzz/run.sh

clean:
	rm -rf $(BUILD)
