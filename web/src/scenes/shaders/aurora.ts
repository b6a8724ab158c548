import { fragment } from "./common";

// Flowing light: warped sine bands between the palette's colours.
export const AURORA = fragment(`
void main() {
  vec2 uv = gl_FragCoord.xy / u_resolution;
  vec2 q = (2.0 * gl_FragCoord.xy - u_resolution) / min(u_resolution.x, u_resolution.y);
  float t = 0.22 * u_time;
  float x = q.x;
  float y = q.y;
  for (int k = 1; k <= 3; k++) {
    float i = float(k);
    x += 0.32 / i * sin(2.4 * i * y + t + 0.3 * i);
    y += 0.28 / i * cos(2.0 * i * x + 0.85 * t + 0.5 * i);
  }
  float s = 0.5 + 0.5 * sin(2.2 * x + 1.8 * y + t);
  vec3 col = mix(u_c[0], u_c[1], 0.65 * 0.55 * smoothstep(0.15, 0.95, s));
  col = mix(col, u_c[2], 0.42 * pow(s, 3.2));
  col *= smoothstep(1.45, 0.25, 1.5 * length(uv - 0.5));
  col += (noise(gl_FragCoord.xy + vec2(u_time * 61.0, u_time * 37.0)) - 0.5) * 0.022;
  fragColor = vec4(col, 1.0);
}
`);
