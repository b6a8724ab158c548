// Runs one scene in one canvas: resolution budget, frame-rate throttle,
// reduced motion, a pause while nobody can see the page, and a guard around
// every call into the scene.
import { isPageShown, onPageShownChange } from "./pageVisibility";
import type { SceneDefinition, SceneInstance, SceneOptions } from "./types";

/** Canvas pixels a scene may hold at most (2560 x 1440). */
export const PIXEL_BUDGET = 3_686_400;

const REDUCED_MOTION = "(prefers-reduced-motion: reduce)";

/** Canvas size for a layout size: capped by the device, the scene and the pixel budget. */
export function canvasSize(
  layoutWidth: number,
  layoutHeight: number,
  devicePixelRatio: number,
  maxScale: number,
): { width: number; height: number } {
  const area = Math.max(1, layoutWidth * layoutHeight);
  const scale = Math.min(devicePixelRatio || 1, maxScale, Math.sqrt(PIXEL_BUDGET / area));
  let width = Math.max(1, Math.round(layoutWidth * scale));
  let height = Math.max(1, Math.round(layoutHeight * scale));
  // Rounding both sides up may pass the budget by a few pixels.
  if (width * height > PIXEL_BUDGET) {
    width = Math.max(1, Math.floor(layoutWidth * scale));
    height = Math.max(1, Math.floor(layoutHeight * scale));
  }
  return { width, height };
}

export interface FrameLoopHandle {
  stop(): void;
}

export function runFrameLoop(
  canvas: HTMLCanvasElement,
  scene: SceneDefinition,
  options: SceneOptions,
  onFailure: (error: unknown) => void,
): FrameLoopHandle {
  let stopped = false;
  let instance: SceneInstance | null = null;
  let frameRequest = 0;
  let interval: ReturnType<typeof setInterval> | undefined;
  let observer: ResizeObserver | undefined;
  let stopWatchingShown: (() => void) | undefined;
  const motionQuery = typeof matchMedia === "function" ? matchMedia(REDUCED_MOTION) : null;

  const cancelSchedule = () => {
    if (frameRequest) cancelAnimationFrame(frameRequest);
    frameRequest = 0;
    if (interval !== undefined) clearInterval(interval);
    interval = undefined;
  };

  const stop = () => {
    if (stopped) return;
    stopped = true;
    cancelSchedule();
    observer?.disconnect();
    stopWatchingShown?.();
    motionQuery?.removeEventListener("change", onMotionChange);
    const current = instance;
    instance = null;
    try {
      current?.dispose?.();
    } catch (error) {
      console.error("A scene could not be cleaned up:", error);
    }
  };

  const guarded = (body: () => void) => {
    if (stopped) return;
    try {
      body();
    } catch (error) {
      stop();
      onFailure(error);
    }
  };

  try {
    instance = scene.start(canvas, options);
  } catch (error) {
    stopped = true;
    onFailure(error);
    return { stop: () => {} };
  }
  if (!instance) {
    stopped = true;
    return { stop: () => {} };
  }

  let origin = performance.now() - scene.posterTime * 1000;
  // Hidden, the scene's clock stands still, so it goes on where it was.
  let hiddenSince: number | null = null;
  let lastDrawn = -Infinity;
  const isStill = () => motionQuery?.matches ?? false;

  const drawAt = (time: number) =>
    guarded(() => {
      instance!.draw({ time, now: new Date(), width: canvas.width, height: canvas.height, still: isStill() });
    });
  const drawNow = () => drawAt(isStill() ? scene.posterTime : (performance.now() - origin) / 1000);

  /** Resizes the canvas when its layout size asks for it; true when it did. */
  const fitSize = (): boolean => {
    const { width, height } = canvasSize(canvas.clientWidth, canvas.clientHeight, window.devicePixelRatio, scene.maxScale);
    if (canvas.width === width && canvas.height === height) return false;
    canvas.width = width;
    canvas.height = height;
    return true;
  };

  const tick = (timestamp: number) => {
    frameRequest = 0;
    if (stopped) return;
    if (timestamp - lastDrawn >= 1000 / scene.fps - 0.5) {
      lastDrawn = timestamp;
      drawAt((timestamp - origin) / 1000);
    }
    if (!stopped) frameRequest = requestAnimationFrame(tick);
  };

  const schedule = () => {
    if (isStill()) {
      if (scene.showsTime) interval = setInterval(() => drawAt(scene.posterTime), 1000);
    } else {
      frameRequest = requestAnimationFrame(tick);
    }
  };

  function onMotionChange() {
    if (stopped) return;
    cancelSchedule();
    fitSize();
    lastDrawn = performance.now();
    drawNow();
    if (!stopped && hiddenSince === null) schedule();
  }

  function onShownChange() {
    if (stopped) return;
    const shown = isPageShown();
    if (shown === (hiddenSince === null)) return;
    if (!shown) {
      hiddenSince = performance.now();
      cancelSchedule();
      return;
    }
    origin += performance.now() - hiddenSince!;
    hiddenSince = null;
    onMotionChange();
  }

  guarded(() => {
    fitSize();
    lastDrawn = performance.now();
    drawNow();
  });
  if (stopped) return { stop };
  motionQuery?.addEventListener("change", onMotionChange);
  stopWatchingShown = onPageShownChange(onShownChange);
  if (typeof ResizeObserver === "function") {
    observer = new ResizeObserver(() => {
      if (!stopped && fitSize() && hiddenSince === null) drawNow();
    });
    observer.observe(canvas);
  }
  if (isPageShown()) schedule();
  else hiddenSince = performance.now();
  return { stop };
}
