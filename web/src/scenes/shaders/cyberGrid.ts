import { fragment } from "./common";

// A neon grid plain under a glowing horizon; fixed colours, whatever the palette.
export const CYBER_GRID = fragment(`
void main() {
  vec2 p = (gl_FragCoord.xy - 0.5 * u_resolution) / u_resolution.y;
  vec3 col = vec3(0.02, 0.025, 0.05);
  float d = abs(p.y + 0.05);
  col += vec3(0.38, 0.14, 0.78) * 0.55 * exp(-9.0 * d);
  col += vec3(0.08, 0.78, 0.62) * 0.45 * exp(-24.0 * d);
  if (p.y < -0.05) {
    float z = 0.28 / d;
    vec2 g = vec2(p.x * z * 2.2, z + u_time * 1.15);
    vec2 f = abs(fract(g) - 0.5);
    float line = min(0.5 - f.x, 0.5 - f.y);
    float strength = smoothstep(0.045, 0.008, line);
    vec3 lineColor = mix(vec3(0.12, 0.85, 0.68), vec3(0.55, 0.25, 0.95), clamp(0.08 * z, 0.0, 1.0));
    col += lineColor * strength * exp(-0.14 * z) * 0.85;
  }
  col *= 0.96 + 0.04 * sin(1.8 * gl_FragCoord.y);
  fragColor = vec4(col, 1.0);
}
`);
