# The usual commands. Each one installs what it needs first.
#   make demo   build and run the engine on the bundled demo game
#   make test   build with warnings as errors, AddressSanitizer and UBSan, run every test
#   make bench  release build, run the benchmarks (with instruction counts when valgrind is there)
#   make fuzz   build the fuzz targets with Clang, run each for FUZZ_SECONDS
#   make build  release build only
#   make clean  remove every build folder

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
GENERATOR := -G Ninja

TEST_DIR := build/test
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz

.PHONY: deps test build demo bench fuzz clean

deps:
	@scripts/install-deps

test: deps
	cmake -S . -B $(TEST_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVOSTEL_SANITIZE=ON \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" $(CMAKE_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest -j $(JOBS) --output-on-failure

build: deps
	cmake -S . -B $(RELEASE_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVOSTEL_BENCH=ON -DVOSTEL_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# Runs in a window when there is a display, headless (with frames written to build/demo-frames)
# when there is none.
demo: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RELEASE_DIR)/apps/vostel $(RELEASE_DIR)/demo/demo-game; \
	else \
	  echo "make demo: no display; running headless for 5 s as demo/headless-input.txt plays, frames in build/demo-frames"; \
	  rm -rf build/demo-frames && mkdir -p build/demo-frames; \
	  $(RELEASE_DIR)/apps/vostel --headless --virtual-clock --exit-after 5000 \
	    --frames-dir build/demo-frames --box-log build/demo-frames/boxes.jsonl \
	    --input demo/headless-input.txt --dialog-answers demo/headless-dialogs.jsonl \
	    $(RELEASE_DIR)/demo/demo-game; \
	  code=$$?; [ $$code -eq 0 ] || [ $$code -eq 124 ]; \
	fi

bench: build
	$(RELEASE_DIR)/bench/vostel_bench
	bench/instructions $(RELEASE_DIR)/bench/interp_count
	bench/idle-cpu $(RELEASE_DIR)/apps/vostel headless 10

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVOSTEL_FUZZ=ON -DVOSTEL_TESTS=OFF -DVOSTEL_SDL=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@for target in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  name=$$(basename $$target); \
	  mkdir -p $(FUZZ_DIR)/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    $(FUZZ_DIR)/corpus/$$name fuzz/seeds/$$name || exit 1; \
	done

clean:
	rm -rf build
