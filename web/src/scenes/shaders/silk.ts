import { fragment } from "./common";

// Draped fabric: fine vertical folds swaying slowly.
export const SILK = fragment(`
void main() {
  vec2 p = gl_FragCoord.xy / u_resolution.y;
  float t = 0.25 * u_time;
  float x = p.x + 0.012 * (1.0 - p.y) * sin(3.0 * p.x + t) + 0.004 * sin(4.0 * p.y - t);
  float fold = 0.5 + 0.5 * sin(46.0 * x + 0.8 * sin(9.0 * x));
  vec3 col = mix(u_c[0], u_c[1], smoothstep(0.0, 0.6, fold));
  col = mix(col, u_c[2], pow(fold, 2.4));
  fragColor = vec4(dither(col), 1.0);
}
`);
