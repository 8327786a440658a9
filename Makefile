# make        build both targets (installs what the build needs)
# make test   every test: host and DOSBox
# make demo   the programs in DOSBox (machine=tandy)
# make bench  benchmarks
# make fuzz   fuzzers, each for a bounded time
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build test demo bench fuzz deps clean

all: build

deps:
	@bash scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	@bash e2e/demo.sh

bench: build
	@bash bench/run.sh $(BUILD)

fuzz: deps
	@bash fuzz/run.sh

clean:
	rm -rf $(BUILD)
