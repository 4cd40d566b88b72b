# The two everyday commands: `make run` plays the game, `make test` runs the tests.
JOBS ?= $(shell nproc)
RUN_DIR ?= build/release
TEST_DIR ?= build/test
BENCH_DIR ?= build/bench

.PHONY: deps run build test bench format clean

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

format:
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
