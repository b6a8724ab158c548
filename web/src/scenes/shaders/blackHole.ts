import { fragment } from "./common";

// A lensed accretion disk: rays bent around the hole, crossing the disk at most twice.
export const BLACK_HOLE = fragment(`
vec2 rotate(vec2 v, float a) {
  float c = cos(a);
  float s = sin(a);
  return vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

vec3 stars(vec3 dir) {
  vec2 sp = vec2(atan(dir.z, dir.x), asin(clamp(dir.y, -1.0, 1.0)));
  vec3 col = u_c[4] * (0.25 * fbm(sp * 2.2 + 4.0));
  for (int layer = 0; layer < 2; layer++) {
    float cells = layer == 0 ? 32.0 : 66.0;
    vec2 g = sp * cells;
    vec2 id = floor(g);
    vec2 f = fract(g) - 0.5;
    if (hash(id + cells) < 0.2) {
      vec2 offset = (hash2(id) - 0.5) * 0.6;
      float glow = smoothstep(0.14, 0.0, length(f - offset)) * (0.35 + 0.65 * hash(id + 3.7));
      vec3 tint = mix(vec3(1.0, 0.84, 0.66), vec3(0.7, 0.84, 1.0), step(0.5, hash(id + 9.1)));
      col += tint * glow * (layer == 0 ? 1.0 : 0.6);
    }
  }
  return col;
}

void main() {
  vec2 uv = (gl_FragCoord.xy - 0.5 * u_resolution) / u_resolution.y;
  uv = rotate(uv, -0.22 + 0.05 * sin(0.05 * u_time));
  vec3 ro = vec3(0.0, 1.55 + 0.45 * sin(0.06 * u_time), -17.0);
  vec3 fw = normalize(-ro);
  vec3 right = normalize(cross(vec3(0.0, 1.0, 0.0), fw));
  vec3 up = cross(fw, right);
  vec3 vel = normalize(fw * 1.18 + uv.x * right + uv.y * up);
  vec3 pos = ro;
  vec3 hv = cross(pos, vel);
  float h2 = dot(hv, hv);
  vec3 col = vec3(0.0);
  float alpha = 0.0;
  int crossings = 0;
  bool escaped = false;
  for (int i = 0; i < 120; i++) {
    float r = length(pos);
    float dt = clamp(0.1 * r, 0.07, 1.1);
    vec3 prev = pos;
    vel += -1.5 * h2 * pos / pow(r, 5.0) * dt;
    pos += vel * dt;
    if (crossings < 2 && prev.y * pos.y < 0.0) {
      crossings++;
      vec3 hit = mix(prev, pos, prev.y / (prev.y - pos.y));
      float rr = length(hit.xz);
      if (rr > 2.7 && rr < 8.2) {
        vec2 gp = rotate(hit.xz, 3.1 / pow(rr, 1.5) * u_time);
        float gas = 0.6 * fbm(gp * 1.3) + 0.4 * fbm(gp * 3.4 + 7.0);
        float heat = pow(2.7 / rr, 1.5);
        vec3 disk = mix(u_c[3], u_c[2], smoothstep(0.15, 0.55, heat));
        disk = mix(disk, u_c[1], smoothstep(0.55, 1.0, heat));
        float toward = dot(normalize(vec3(-hit.z, 0.0, hit.x)), normalize(vel));
        float beam = pow(1.0 / (1.0 + 0.48 * toward), 3.0);
        float edge = smoothstep(2.7, 3.2, rr) * smoothstep(8.2, 6.2, rr);
        float a = clamp(gas * 1.5 * edge, 0.0, 0.94);
        col += (1.0 - alpha) * a * disk * beam * (0.7 + 1.6 * heat) * (0.5 + gas);
        alpha += (1.0 - alpha) * a;
      }
    }
    if (r < 1.0) break;
    if (r > 19.0 && dot(pos, vel) > 0.0) {
      escaped = true;
      break;
    }
  }
  if (escaped) col += (1.0 - alpha) * stars(normalize(vel));
  col = 1.0 - exp(-1.25 * col);
  fragColor = vec4(dither(col), 1.0);
}
`);
