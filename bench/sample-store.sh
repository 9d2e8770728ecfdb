# SPDX-License-Identifier: Apache-2.0
# Sourced by the benchmark scripts: makes the sample store, with its images,
# in the current directory.   sample_store BUILD_DIR SOURCE_DIR
sample_store() {
  "$1/tools/velmor-store/velmor-store" create >/dev/null
  "$1/tools/velmor-store/velmor-store" load "$2/samples/store.json" >/dev/null
  mkdir -p samples && cp -R "$2/samples/images" samples/images
}
