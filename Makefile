# The two everyday commands: `make run` plays the game, `make test` runs the tests.
JOBS ?= $(shell nproc)
RUN_DIR ?= build/release
TEST_DIR ?= build/test
BENCH_DIR ?= build/bench
FUZZ_DIR ?= build/fuzz
FUZZ_SECONDS ?= 30

.PHONY: deps run build test bench fuzz format clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

run: build
	$(RUN_DIR)/src/orbelle $(ARGS)

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DORBELLE_SANITIZE=ON -DORBELLE_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DORBELLE_TESTS=OFF -DORBELLE_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/orbelle_bench

# Each libFuzzer target for FUZZ_SECONDS, starting from the built-in levels as seeds.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DORBELLE_SANITIZE=ON -DORBELLE_FUZZ=ON -DORBELLE_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_json fuzz_xml fuzz_png fuzz_level_strings fuzz_server_form
	mkdir -p $(FUZZ_DIR)/corpus/xml $(FUZZ_DIR)/corpus/json
	cp resources/Level*.txt $(FUZZ_DIR)/corpus/xml/
	cp tools/server/content/GameConfig/Vantacrest/levels.txt $(FUZZ_DIR)/corpus/json/
	for t in json xml png level_strings server_form; do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t; \
	  $(FUZZ_DIR)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) $(FUZZ_DIR)/corpus/$$t || exit 1; \
	done

format:
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
