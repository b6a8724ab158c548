// The terminal disguise's log: a long build that never ends.

export const TERMINAL_HEADER = "ACTIVE RELEASE BUILD & WEIGHT QUANTIZATION — DO NOT INTERRUPT";

export const TERMINAL_LINES = [
  "   Compiling ggml-metal-kernels v0.4.2 (/workspace/llm-runtime/ggml)",
  "   Compiling flash-attn-mps v2.6.1 (arm64-apple-darwin26)",
  "   Compiling curtain-tensor-scheduler v0.9.0",
  "   [quantize] packing Q4_K_M blocks (shard 07/12) -> 4.18 GB/s",
  "   [verify] sha256 checksums matched across 64 attention heads",
  "   [metal] compiling kernel `mul_mat_q4_K_f32_8x4` (regs=48, simdgroup=32)",
  "   Running integration suite `tests/distributed_kv_cache.rs` ... ok",
  "   Optimizing LTO codegen units (14/16) — DO NOT INTERRUPT IO STREAM",
] as const;

export const TERMINAL_FIRST_LINES = 5;
export const TERMINAL_MAX_LINES = 19;
export const TERMINAL_INTERVAL_MS = 1100;

const pad = (value: number, width: number) => String(value).padStart(width, "0");

/** "[hh:mm:ss.mmm] " in UTC. */
export function utcStamp(nowMs: number): string {
  const d = new Date(nowMs);
  return `[${pad(d.getUTCHours(), 2)}:${pad(d.getUTCMinutes(), 2)}:${pad(d.getUTCSeconds(), 2)}.${pad(d.getUTCMilliseconds(), 3)}] `;
}

export interface TerminalState {
  lines: string[];
  /** Index in TERMINAL_LINES of the next line to append. */
  next: number;
}

export function initialTerminal(): TerminalState {
  return { lines: TERMINAL_LINES.slice(0, TERMINAL_FIRST_LINES), next: TERMINAL_FIRST_LINES };
}

/** Appends the next line with its time stamp, keeping the last TERMINAL_MAX_LINES. */
export function appendTerminalLine(state: TerminalState, nowMs: number): TerminalState {
  const lines = [...state.lines, utcStamp(nowMs) + TERMINAL_LINES[state.next]!].slice(-TERMINAL_MAX_LINES);
  return { lines, next: (state.next + 1) % TERMINAL_LINES.length };
}
