.PHONY: tour test bench reference clean
JOBS ?= $(shell nproc)

# The tour needs neither GoogleTest nor Google Benchmark; make bench turns the
# benchmark on in this build when it first runs.
build/Makefile:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DLW_TESTS=OFF -DLW_BENCH=OFF

# each line of the tour, then what it causes; build/tour.svg draws the outlets'
# numbers against logical time
tour: build/Makefile
	cmake --build build -j $(JOBS) --target lwhost externals
	mkdir -p build/tour-volume
	build/lwhost --echo --volume build/tour-volume --plot build/tour.svg examples/tour.lw

build-asan/Makefile:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLW_SANITIZE=ON -DLW_BENCH=OFF

test: build-asan/Makefile
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

bench: build/Makefile
	cmake -S . -B build -DLW_BENCH=ON
	cmake --build build -j $(JOBS) --target lwbench
	build/lwbench --benchmark_repetitions=10 --benchmark_report_aggregates_only=false

# docs/reference written again from the built externals' declarations and examples
reference: build/Makefile
	cmake --build build -j $(JOBS) --target reference

clean:
	rm -rf build build-asan
