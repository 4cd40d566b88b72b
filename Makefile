# The two everyday commands: `make run` plays the game, `make test` runs the tests.
JOBS ?= $(shell nproc)
RUN_DIR ?= build/release
TEST_DIR ?= build/test
BENCH_DIR ?= build/bench
FUZZ_DIR ?= build/fuzz
SOAK_DIR ?= build/soak
WEB_DIR ?= build/web
INSTALL_BUILD_DIR ?= build/install
# Where `make install` puts the game; DESTDIR (staging for a package) is honoured as well.
PREFIX ?= /usr/local
SOAK_ROUNDS ?= 100
FUZZ_SECONDS ?= 30
FUZZ_SMOKE_SECONDS ?= 12
# Empty: every target (see fuzz/run.sh).
FUZZ_TARGETS ?=

.PHONY: deps web-deps run run-offline build install test bench soak fuzz-build fuzz fuzz-smoke sync-load format clean web web-run web-test

deps:
	@bash scripts/install-deps.sh

# The browser build's tools (emscripten, Node, Chromium's headless shell), only for the web targets.
web-deps:
	@bash scripts/install-deps.sh --web

build: deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

# Online: orbelle-server on loopback for as long as the game runs (scripts/run-online.sh).
run: build
	@bash scripts/run-online.sh $(RUN_DIR) $(ARGS)

# The game alone, against whatever answers on its default hosts (offline when nothing does).
run-offline: build
	$(RUN_DIR)/src/orbelle $(ARGS)

# The game, orbelle-server, the resources, the desktop entry, icons, metainfo and man pages
# under PREFIX (bin/, share/...), built for that prefix in their own folder.
install: deps
	cmake -S . -B $(INSTALL_BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(INSTALL_BUILD_DIR) -j $(JOBS)
	cmake --install $(INSTALL_BUILD_DIR)

test: deps
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DORBELLE_SANITIZE=ON -DORBELLE_WERROR=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DORBELLE_TESTS=OFF -DORBELLE_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	$(BENCH_DIR)/bench/orbelle_bench --benchmark_out=$(BENCH_DIR)/bench.json \
	  --benchmark_out_format=json
	python3 bench/ratios.py $(BENCH_DIR)/bench.json

# Levels 1-20 of autoplay SOAK_ROUNDS times over (2,000 levels) in one game under ASan + UBSan,
# optimised so that it takes minutes; prints the memory line of every 100 levels.
soak: deps
	cmake -S . -B $(SOAK_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_SANITIZE=ON \
	  -DORBELLE_TESTS=OFF
	cmake --build $(SOAK_DIR) -j $(JOBS) --target orbelle
	bash scripts/soak.sh $(SOAK_DIR)/src/orbelle $(SOAK_DIR) $(SOAK_ROUNDS)

# Every libFuzzer target for FUZZ_SECONDS each (fuzz/run.sh), built with clang; `fuzz-smoke`
# is the short run CI makes.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DORBELLE_SANITIZE=ON -DORBELLE_FUZZ=ON -DORBELLE_TESTS=OFF -DORBELLE_WERROR=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

fuzz-smoke: fuzz-build
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS) $(FUZZ_TARGETS)

# 1,000 simulated devices and 200 slow clients for 60 s on loopback, then an audit of the store:
# on SQLite, then on PostgreSQL (a throwaway cluster) behind two server processes.
sync-load: build
	python3 bench/sync_load.py --server $(RUN_DIR)/tools/server/orbelle-server
	python3 bench/sync_load.py --server $(RUN_DIR)/tools/server/orbelle-server --postgres --servers 2

# The game as WebAssembly in WEB_DIR/src (index.html, orbelle.js, .wasm, .data): the C libraries
# are built once from Debian's sources into ~/.cache/orbelle (scripts/build-web-libs.sh), the
# resources come from the native build in RUN_DIR, its sounds written again as Ogg Vorbis.
web: web-deps
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_TESTS=OFF
	cmake --build $(RUN_DIR) -j $(JOBS) --target orbelle_resources
	JOBS=$(JOBS) bash scripts/build-web.sh $(WEB_DIR) $(RUN_DIR)/resources

# The browser build online: orbelle-server on loopback with the shipped content, the page served
# beside it, the address printed (scripts/web-run.sh).
web-run: web
	cmake --build $(RUN_DIR) -j $(JOBS) --target orbelle-server
	bash scripts/web-run.sh $(WEB_DIR)/src $(RUN_DIR)

# The browser test (tests/web/run.sh) against the page `make web` built.
web-test: web
	bash tests/web/run.sh $(WEB_DIR)/src

format:
	find src tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
