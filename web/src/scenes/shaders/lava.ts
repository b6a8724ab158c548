import { fragment } from "./common";

// A lava lamp: thirteen wax blobs in a field, with wax resting at the bottom and top.
export const LAVA = fragment(`
float aspect;

float field(vec2 p) {
  float f = 0.0;
  for (int i = 0; i < 13; i++) {
    float fi = float(i);
    float speed = 0.045 + 0.04 * fract(fi * 0.618);
    vec2 c = vec2(aspect * (0.5 + 0.4 * sin(u_time * speed * 1.3 + fi * 2.1)),
                  0.5 + 0.44 * sin(u_time * speed + fi * 1.7));
    float r = (0.06 + 0.075 * fract(fi * 0.377)) * (1.0 + 0.06 * sin(u_time * 0.7 + fi));
    vec2 d = p - c;
    d.y *= 1.25;
    f += r * r / (dot(d, d) + 0.0004);
  }
  float bottom = 0.07 + 0.018 * sin(p.x * 7.0 + u_time * 0.3);
  float top = 0.05 + 0.015 * sin(p.x * 5.0 - u_time * 0.25 + 1.3);
  f += bottom * bottom / (p.y * p.y + 0.0004);
  f += top * top / ((1.0 - p.y) * (1.0 - p.y) + 0.0004);
  return f;
}

void main() {
  vec2 uv = gl_FragCoord.xy / u_resolution;
  aspect = u_resolution.x / u_resolution.y;
  vec2 p = vec2(uv.x * aspect, uv.y);
  float f = field(p);
  float e = 0.002;
  vec2 slope = vec2(field(p + vec2(e, 0.0)) - f, field(p + vec2(0.0, e)) - f) / e;
  float wax = smoothstep(0.97, 1.03, f);
  // The surface height 1 - 1 / f rises from the wax's edge to a dome over
  // each blob; the field's own slope would dimple the blob centres.
  float fs = max(f, 0.5);
  vec3 n = normalize(vec3(-slope * 0.03 / (fs * fs), 1.0));
  vec3 light = normalize(vec3(0.0, -0.6, 0.8));
  float diffuse = clamp(dot(n, light), 0.0, 1.0);
  vec3 waxColor = mix(0.72 * u_c[2], u_c[3], diffuse);
  waxColor = mix(waxColor, u_c[3], 0.35 * (1.0 - uv.y));
  float highlight = pow(max(dot(reflect(-light, n), vec3(0.0, 0.0, 1.0)), 0.0), 28.0);
  waxColor += u_c[4] * highlight * 0.9;
  vec3 back = mix(u_c[1], u_c[0], uv.y);
  back += u_c[3] * 0.35 * exp(-uv.y * 5.0);
  back += u_c[2] * 0.22 * smoothstep(0.3, 0.97, f);
  vec3 col = mix(back, waxColor, wax);
  vec2 v = uv - 0.5;
  col *= 1.0 - 0.75 * dot(v, v);
  fragColor = vec4(dither(col), 1.0);
}
`);
