import { useEffect } from "react";

/** Makes the document and body backgrounds transparent while `on`, restoring what they had. */
export function useTransparentPage(on: boolean): void {
  useEffect(() => {
    if (!on) return;
    const targets = [document.documentElement, document.body];
    const previous = targets.map((element) => element.style.background);
    for (const element of targets) element.style.background = "transparent";
    return () => targets.forEach((element, i) => (element.style.background = previous[i] ?? ""));
  }, [on]);
}
