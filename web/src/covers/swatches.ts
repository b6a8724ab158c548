// Flat pictures of the modes that are not scenes.
import type { CSSProperties } from "react";
import type { Appearance } from "../appearance/screenAppearance";

const FIXED: Record<string, string> = {
  pure_blackout: "#000",
  frosted_mask: "radial-gradient(circle,#5c6880 1px,#121722 1.5px) 0 0 / 12px 12px",
  transparent_watch: "rgb(35 71 168 / 0.12)",
  scene_shuffle: "conic-gradient(from 45deg,#3df5a0,#2b72ab,#7a4dff,#f0568c,#ffab4a,#3df5a0)",
  decoy_kernel_build: "repeating-linear-gradient(#10151e 0 7px,#465a74 7px 9px)",
  decoy_macos_update: "#000",
  decoy_win_update: "#0078d7",
  decoy_win_bsod: "#0078d7",
};

const NO_PHOTO = "linear-gradient(160deg,#a9b8ce 0 48%,#4f6485 48% 70%,#2b3b56 70%)";

export function swatchStyle(appearance: Appearance): CSSProperties {
  if (appearance.mode === "solid_color") return { background: appearance.solidColorHex };
  if (appearance.mode === "custom_image") {
    return appearance.customImageDataUrl
      ? { backgroundImage: `url(${JSON.stringify(appearance.customImageDataUrl)})`, backgroundSize: "cover", backgroundPosition: "center" }
      : { background: NO_PHOTO };
  }
  return { background: FIXED[appearance.mode] ?? "#05080f" };
}
