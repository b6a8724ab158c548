import { defineConfig } from "vitest/config";

// Browser tests drive Debian's chromium against the built page in dist/.
export default defineConfig({
  test: {
    include: ["tests/browser/**/*.test.ts"],
    environment: "node",
    reporters: ["default", "./tests/summaryReporter.ts"],
    testTimeout: 30_000,
    hookTimeout: 60_000,
    fileParallelism: false,
    // Pages on a loaded machine can take a few seconds to settle.
    expect: { poll: { timeout: 5_000 } },
  },
});
