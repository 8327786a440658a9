# make        build both targets (installs what the build needs)
# make test   every test: host and DOSBox, then the host tests under the sanitizers
# make asan   the host tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# make demo   the programs in DOSBox (machine=tandy)
# make bench  benchmarks
# make fuzz   fuzzers, each for a bounded time
# make dist      build/dist/pixor-ordex.zip and pixor-ordex.img (720 KB floppy) for a real machine
# make pictures  the README pictures in docs/, taken again by the scripted tour
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test asan demo dist pictures bench fuzz deps clean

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

demo: build
	@BUILD=$(BUILD) HEADLESS=$(HEADLESS) bash e2e/demo.sh

dist: build
	@bash dist/make_dist.sh $(BUILD)

pictures: build
	@python3 e2e/tour.py --build $(BUILD) --pictures docs

bench: build
	@bash bench/run.sh $(BUILD)

fuzz: deps
	@bash fuzz/run.sh

clean:
	rm -rf $(BUILD)
