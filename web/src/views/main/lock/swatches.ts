// Flat pictures of the modes that are not scenes.
import type { Appearance } from "../../../appearance/appearance";

const PHOTO_PLACEHOLDER = "linear-gradient(160deg,#a9b8ce 0 48%,#4f6485 48% 70%,#2b3b56 70%)";

// Small drawings of the disguises: white marks on their screens' colours.
const svg = (body: string, background: string) =>
  `url("data:image/svg+xml,${encodeURIComponent(`<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 160 100'><rect width='160' height='100' fill='${background}'/>${body}</svg>`)}") center / cover`;

const FIXED: Record<string, string> = {
  pure_blackout: "#000",
  frosted_mask: "radial-gradient(circle,#5c6880 1px,#121722 1.5px) 0 0 / 12px 12px",
  transparent_watch: "rgb(35 71 168 / 0.12)",
  scene_shuffle: "conic-gradient(from 45deg,#3df5a0,#2b72ab,#7a4dff,#f0568c,#ffab4a,#3df5a0)",
  decoy_macos_update: svg("<circle cx='80' cy='42' r='5' fill='#fff'/><rect x='60' y='62' width='40' height='2' rx='1' fill='#fff'/>", "#000"),
  decoy_win_update: svg("<circle cx='80' cy='42' r='9' fill='none' stroke='#fff' stroke-width='2.5'/><rect x='58' y='66' width='44' height='2' fill='#fff'/>", "#0078d7"),
  decoy_win_bsod: svg("<rect x='22' y='20' width='14' height='14' fill='#fff'/><rect x='22' y='44' width='90' height='4' fill='#fff'/><rect x='22' y='54' width='70' height='4' fill='#fff'/><rect x='22' y='68' width='16' height='16' fill='#fff'/>", "#0078d7"),
  decoy_kernel_build: "repeating-linear-gradient(#10151e 0 7px,#465a74 7px 9px)",
};

/** The CSS background of a mode's flat picture. */
export function swatch(appearance: Appearance): string {
  if (appearance.mode === "solid_color") return appearance.solidColorHex;
  if (appearance.mode === "custom_image") {
    return appearance.customImageDataUrl ? `center / cover no-repeat url("${appearance.customImageDataUrl}")` : PHOTO_PLACEHOLDER;
  }
  return FIXED[appearance.mode] ?? "#05080f";
}
