// Fitting the window bar's navigation (fit levels) and moving the highlight
// under the selected tab.

export const MAX_FIT_LEVEL = 5;
export const SLIDER_MS = 320;

/** Sets the first fit level at which the navigation no longer overflows; 5 if none fits. */
export function fitNavigation(bar: HTMLElement, nav: HTMLElement): number {
  for (let level = 0; level <= MAX_FIT_LEVEL; level += 1) {
    bar.dataset.fit = String(level);
    if (nav.scrollWidth <= nav.clientWidth) return level;
  }
  return MAX_FIT_LEVEL;
}

export const easeOutCubic = (p: number) => 1 - (1 - p) ** 3;

interface Placement {
  left: number;
  width: number;
}

/** Moves a highlight to its targets: at once the first time or with reduced motion, else eased over 320 ms. */
export function createSlider(slider: HTMLElement, reducedMotion: () => boolean) {
  let current: Placement | null = null;
  let frame = 0;

  const apply = (placement: Placement) => {
    current = placement;
    slider.style.transform = `translateX(${placement.left}px)`;
    slider.style.width = `${placement.width}px`;
  };

  return {
    moveTo(target: Placement) {
      cancelAnimationFrame(frame);
      if (current === null || reducedMotion()) {
        apply(target);
        return;
      }
      if (current.left === target.left && current.width === target.width) return;
      const from = current;
      const started = performance.now();
      const step = (now: number) => {
        const p = easeOutCubic(Math.min(1, (now - started) / SLIDER_MS));
        apply({ left: from.left + (target.left - from.left) * p, width: from.width + (target.width - from.width) * p });
        if (p < 1) frame = requestAnimationFrame(step);
      };
      frame = requestAnimationFrame(step);
    },
    stop() {
      cancelAnimationFrame(frame);
    },
  };
}
