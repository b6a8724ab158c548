import { defineConfig } from "vitest/config";

// The scene frame-time benchmark: not part of the test suites.
export default defineConfig({
  test: {
    include: ["tests/bench/**/*.bench.test.ts"],
    environment: "node",
    testTimeout: 600_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
